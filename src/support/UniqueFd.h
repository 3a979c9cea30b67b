#pragma once

// The one owner of a POSIX file descriptor: it is closed exactly once, when its owner goes away, is reset, or
// closes it explicitly; release() hands it on unclosed. -1 stands for no descriptor.
//
// close(2) is never retried after EINTR: on Linux the number is released even then, and a second close could
// hit a descriptor that another thread has opened meanwhile under the same number.
class UniqueFd
{
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int descriptor) noexcept : m_descriptor(descriptor) {}
    ~UniqueFd();

    UniqueFd(UniqueFd &&other) noexcept : m_descriptor(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const noexcept { return m_descriptor; }
    bool isValid() const noexcept { return m_descriptor >= 0; }

    // Gives up ownership without closing; the caller closes what is returned.
    int release() noexcept;
    // Closes the descriptor held (its result ignored) and takes descriptor instead.
    void reset(int descriptor = -1) noexcept;
    // Closes now, for callers whose last writes must be confirmed: 0 when the close succeeded, otherwise its
    // error number (EINTR included: whether the data reached the file is then unknown). 0 when nothing was held.
    int close() noexcept;

private:
    int m_descriptor = -1;
};
