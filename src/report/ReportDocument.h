#pragma once

#include "Paginator.h"
#include "ReportPage.h"
#include "ReportTemplate.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class DataSource;
class PageRenderer;

// A template bound to its sources and variables: what the preview shows and the exports write.
// Pages are laid out on demand and only the last few are kept; asking again for a page that was
// let go lays the report out again from the start (the same pages come out). The page count is
// known once the last page has been laid out; until then "TotalPages" prints empty.
class ReportDocument
{
public:
    enum class Format { Pdf, Png, Jpeg, Bmp, Html, Xlsx, Csv, Text };
    // Called after each page written (pageCount -1 while the count is still being taken); false
    // cancels the export.
    using Progress = std::function<bool(int pagesDone, int pageCount)>;
    using Variables = Paginator::Variables;

    // folder: where relative picture files of the template are found.
    explicit ReportDocument(ReportTemplate report, const QString& folder = {});
    ~ReportDocument();

    // Binds a source by name ("frxDM", "frxMain", "frxDetail1"...); not owned.
    void setSource(const QString& name, DataSource* source);
    // The form's answer to a variable by name ("sCurKHname", "memoDate").
    void setVariables(Variables variables);
    // Prints text in the text object of that name instead of its content.
    void setText(const QString& objectName, const QString& text);
    // The time "Date" and "Time" print (now unless set).
    void setNow(const QDateTime& now);

    const ReportTemplate& report() const { return m_report; }
    bool isEmpty() const { return m_report.isEmpty(); }
    // The page at index (from 0); nothing past the last page.
    std::optional<ReportPage> page(int index);
    // Lays out to the end if needed.
    int pageCount();
    bool pageCountKnown() const { return m_total >= 0; }
    // Problems met while laying out, each once; a source that failed to read its rows first.
    QStringList notes() const;

    // Writes the whole report; false with the reason in error (also when cancelled). Nothing is
    // left at path on failure.
    bool exportTo(Format format, const QString& path, const Progress& progress, QString* error);
    // Writes the report through a renderer of the caller's (a printer); as exportTo otherwise.
    bool renderTo(PageRenderer& renderer, const QString& path, const Progress& progress, QString* error);
    // The pages exportTo and renderTo write, from 1, both included; to 0 runs to the last page.
    // The pages before from are still laid out (page numbers and running totals stay true).
    void setPageRange(int from, int to);
    int rangeFrom() const { return m_from; }
    int rangeTo() const { return m_to; }
    // The format a file name asks for by its extension.
    static std::optional<Format> formatOf(const QString& path);

private:
    Paginator::Setup setup() const;
    // The failures of the bound sources, one line each.
    QStringList sourceErrors() const;
    void restart();
    void rewind();
    void fillTotal(ReportPage* page) const;
    void keep(ReportPage&& page);

    ReportTemplate m_report;
    QString m_folder;
    QHash<QString, DataSource*> m_sources;
    Variables m_variables;
    QHash<QString, QString> m_texts;
    QDateTime m_now;
    std::unique_ptr<Paginator> m_paginator;
    int m_next = 0; // index of the page the paginator gives next
    int m_total = -1;
    int m_from = 1;
    int m_to = 0;
    std::map<int, ReportPage> m_cache;
    QStringList m_notes;
};
