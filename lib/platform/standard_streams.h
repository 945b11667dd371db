#pragma once

namespace vorlo::platform {

// A closed standard stream would give its number to the next file opened,
// and what is meant for the stream would then land in that file. Each such
// place is held by /dev/null opened for reading only, so writes to it still
// fail as they do on the closed stream.
void HoldStandardStreams();

// A file-size limit or a reader that has gone away would otherwise end the
// process by a signal, with nothing said; ignored, they make the write fail
// instead, and the program reports it or goes on.
void ReportFailedWritesAsErrors();

}  // namespace vorlo::platform
