#pragma once

#include <QString>
#include <QStringList>
#include <array>

class DataServices;

// Emptying chosen tables before real use ("数据清理"): ten boxes, each bound to one table.
class DataClearing
{
public:
    static constexpr int Boxes = 10;
    using Choice = std::array<bool, Boxes>;

    // The boxes' captions in order ("固定资产档案" … "资产类型").
    static const QStringList& Captions();
    // The table a box empties. Two boxes ("资产修理", "资产维修") name the same repair table.
    static QString Table(int box);
    // The boxes that follow the first ("固定资产档案") when it is clicked: 2 to 7.
    static bool FollowsFirst(int box) { return box >= 1 && box <= 6; }

    // Empties the chosen tables in box order in one transaction: all of them or, on any failure,
    // none (error then says why). A table still holding rows after its delete is a failure.
    // Nothing chosen commits an empty transaction.
    static bool Clear(DataServices& dm, const Choice& chosen, QString* error = nullptr);
};
