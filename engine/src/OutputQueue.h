// Appending the records of pairs compared ahead (PairQueue.h) in batches.
//
// A folder run gives thousands of small records; writing each with its own
// open, write and close would cost more than comparing most pairs. Records
// taken from the workers are gathered here, still whole and in call order,
// and appended with one write for many. A record written at once (a pair
// compared on the caller's thread) first sends the batch on its way, so the
// file keeps call order; OutputFaultCount writes what is gathered, so a
// caller that asks it at the end of a run finds the output file complete.
#pragma once

#include <string>

namespace veltrane::engine {

// Adds one whole record for path to the batch, taking its bytes (record is
// left empty, its capacity kept). The batch is written when it is full or
// when a record for another path comes.
void QueueRecord(const std::string& path, std::string& record);

// Writes the batch now. Each record of a batch that cannot be written in
// full counts as an output fault.
void DrainRecords();

}  // namespace veltrane::engine
