/*
 * Keeps one process-wide runner pointer, null until install sets it; nothing here deletes it.
 */
#include "ReportRunner.h"

namespace {
ReportRunner* g_runner = nullptr;
}

ReportRunner* ReportRunner::instance()
{
    return g_runner;
}

ReportRunner* ReportRunner::install(ReportRunner* runner)
{
    ReportRunner* previous = g_runner;
    g_runner = runner;
    return previous;
}
