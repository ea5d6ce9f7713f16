// Appending records to output files on a writer thread.
//
// During a folder run (pairs announced with PrefetchPair), the record of a
// pair is handed to a writer thread instead of being written on the
// caller's thread, so the open, write and close of the output file overlap
// the next comparisons. Records reach each file whole and in call order.
// OutputFaultCount waits until every queued record is written, so a caller
// that asks it at the end of a run finds the output file complete.
#pragma once

#include <string>

namespace veltrane::engine {

// Queues bytes (one whole record) to be appended to path, taking them
// over. Returns false, bytes untouched, when the record cannot be queued
// (no writer thread could be started, no memory): the caller writes it.
// Never throws.
bool QueueRecord(const std::string& path, std::string& bytes);

// Waits until every queued record has been written (or has failed).
void DrainRecords();

}  // namespace veltrane::engine
