#pragma once

#include <sys/types.h>

// The calls of the operating system that plain POSIX does not offer, each with the POSIX fallback beside it,
// chosen when the build is configured (cmake/SystemFeatures.cmake): Linux takes the faster or safer call, macOS
// the fallback. This file and FileCloseWatch are the only ones of the launcher and its tools that name a
// Linux-only header or call (scripts/check-portable.sh keeps it so).
namespace SystemCalls {

// A pipe whose two ends close on exec; false (errno set) when none can be made. Linux makes them so at once
// (pipe2); elsewhere each end is marked right after pipe(), and a program started on another thread in between
// would inherit it. The launcher starts programs from its main thread only, which is the thread that calls this.
bool makeCloseOnExecPipe(int ends[2]);

// Tells the system that the file is read once from start to end, so that it reads further ahead; a hint only,
// and nothing where none is offered.
void adviseSequentialReading(int descriptor);

// Makes the empty file to share the extents of from (a reflink). -1 with errno set when the file systems cannot
// (EOPNOTSUPP, EXDEV...), and EOPNOTSUPP wherever the call is not offered.
int cloneFile(int to, int from);

// Copies up to size bytes inside the kernel, as copy_file_range: from the offsets given (which advance) or, when
// null, the descriptors' own. The number of bytes copied, 0 at the source's end, or -1 with errno set; ENOSYS
// wherever the call is not offered, so that the caller copies through its own buffer instead.
ssize_t copyFileRange(int from, off_t *fromOffset, int to, off_t *toOffset, size_t size);

// Flushes the file's bytes to the disk (its attributes only as far as needed to read them back): fdatasync, else
// fsync. 0, or -1 with errno set.
int flushData(int descriptor);

// Creates a new private file from nameTemplate (ending in "XXXXXX", replaced by the name made), open for reading
// and writing and closed on exec: mkostemp, else mkstemp and the flag set at once. The descriptor, or -1.
int makeTemporaryFile(char *nameTemplate);

} // namespace SystemCalls
