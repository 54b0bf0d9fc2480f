#pragma once

#include <QString>

class DataServices;

// What a walk of the audit chain found: that it holds, or the first row that was changed,
// inserted or removed since it was sealed.
struct AuditCheck
{
    enum class Finding {
        Holds, // every row is where the chain says, unchanged
        Changed, // the row's content no longer gives its hash
        Inserted, // a row that was never sealed where it stands
        Removed, // rows missing: a gap in the numbers, or the chain's end is further on
        Unsealed, // rows no transaction of the program sealed (written by another client)
        Failed // the trail could not be read
    };
    Finding finding = Finding::Holds;
    qlonglong rows = 0; // sealed rows read
    qlonglong seq = 0; // where the finding is: the chain position of the row
    qlonglong id = 0; // and its F_ID (0 when the row is missing)
    QString text; // the finding, for the operator
    bool holds() const { return finding == Finding::Holds; }
};

namespace AuditVerify {

// Walks the whole chain in order, recomputing every row's hash from its content and the hash of
// the row before, and compares its end with t_auditHead. Stops at the first finding.
AuditCheck run(DataServices& dm);

} // namespace AuditVerify
