#!/usr/bin/env bash
# Checks that the launcher and its tools (src/, tools/) name no Linux-only header, call, flag or path outside
# the files that hold the platform's paths, each with its POSIX fallback: what builds there builds on macOS too.
# Tests, benchmarks and the development tools run on Linux only and are not checked. Lists the offending lines
# and exits 1; prints one summary line otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

# The files that may: the system calls and their fallbacks.
allowed='^(src/support/SystemCalls\.cpp|src/support/FileCloseWatch\.cpp):'

headers='linux/|asm/|sys/(inotify|epoll|eventfd|signalfd|timerfd|sendfile|prctl|vfs|statfs|sysinfo|sysmacros|personality|fanotify|xattr|syscall)\.h|mntent\.h|malloc\.h|features\.h'
calls='pipe2|dup3|accept4|posix_fadvise|posix_fallocate|fallocate|copy_file_range|sendfile|splice|vmsplice|fdatasync|mkostemps?|inotify_[a-z0-9_]+|epoll_[a-z_]+|eventfd|signalfd|timerfd_[a-z]+|ppoll|prctl|unshare|setns|clone3?|renameat2|statx|memfd_create|getrandom|syncfs|sync_file_range|pidfd_[a-z_]+|gettid|sched_[gs]etaffinity|lseek64|open64|ftruncate64'
names='O_TMPFILE|O_PATH|O_DIRECT|O_NOATIME|O_LARGEFILE|FICLONE(RANGE)?|RENAME_(NOREPLACE|EXCHANGE|WHITEOUT)|AT_EMPTY_PATH|SOCK_(CLOEXEC|NONBLOCK)|MSG_NOSIGNAL|F_SETPIPE_SZ|F_OFD_[A-Z]+|POSIX_FADV_[A-Z]+|loff_t|off64_t|MAP_POPULATE|MADV_[A-Z]+|st_[amc]tim|XDG_[A-Z_]+'
paths='"/proc/|"/sys/|"/etc/ssl|"/dev/shm|\.so\.[0-9]'

pattern="#\s*include\s*<($headers)|\b($calls)\s*\(|\b($names)\b|($paths)"
bad=0
while IFS= read -r hit; do
    [[ $hit =~ $allowed ]] && continue
    # Whole-line comments may name what the code avoids.
    [[ $hit =~ ^[^:]+:[0-9]+:[[:space:]]*// ]] && continue
    echo "portable: $hit" >&2
    bad=1
done < <(grep -rnE --include='*.cpp' --include='*.h' "$pattern" src tools || true)
if ((bad != 0)); then
    echo "portable: the lines above name Linux-only interfaces; put them behind src/support/SystemCalls.h with a POSIX fallback" >&2
    exit 1
fi
echo "portable: nothing Linux-only outside the platform files"
