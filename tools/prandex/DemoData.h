#pragma once

#include "DataServices.h"

// A demonstration register for a new database: code lists, a category tree, asset cards and
// their attached records, all generated from a seed so that the same seed gives the same data.
namespace DemoData {

struct Options
{
    int assets = 300;
    quint32 seed = 20261214;
    bool attachments = true; // accessories, documents, pictures, changes, repairs, borrowings
};

// Fills a database whose schema is complete (SchemaManager::upgrade has run) with a realistic
// demo register. Runs in one transaction; on failure nothing is written and error says why.
// Refuses (returns false with a message) when t_assets already holds rows.
bool fill(DataServices& dm, const Options& options, QString* error);

} // namespace DemoData
