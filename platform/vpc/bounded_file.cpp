// Host files read whole, but only regular files and only up to a limit.
#include "platform/vpc/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vpc {

bool IsRegularFile(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

FileRead ReadBoundedFile(const std::string& path, size_t limit, std::string& content) {
    // Opening a FIFO without O_NONBLOCK waits for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return FileRead::UNOPENABLE;
    if (!IsRegularFile(fd)) {
        ::close(fd);
        return FileRead::NOT_REGULAR;
    }
    content.assign(limit + 1, '\0');
    size_t done = 0;
    FileRead result = FileRead::OK;
    while (done < content.size()) {
        ssize_t n = ::read(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            result = FileRead::FAILED;
            break;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (result == FileRead::OK && done > limit) result = FileRead::TOO_LARGE;
    content.resize(result == FileRead::OK ? done : 0);
    return result;
}

}  // namespace vpc
