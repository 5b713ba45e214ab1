#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace testing_support {

// The reading end of a FIFO, open from construction on so that a writer
// finds a reader there. The pipe holds a single page, so that a few pages of
// text fill it many times over; the reader takes nothing until the writer's
// first bytes are in, and then reads 512 bytes at a time until the writer
// closes: a writer meets a full pipe again and again. Or, told to leave, it
// goes away then without reading, so that the writer meets a broken pipe.
class FifoReader {
public:
    enum class Then { ReadAll, Leave };

    FifoReader(const std::filesystem::path& fifo, Then then);
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    ~FifoReader();

    bool Opened() const noexcept { return fd_ >= 0; }

    // Once the writer is done (or never came): every byte it wrote.
    std::string Finish();

private:
    void Read(Then then);

    int fd_ = -1;
    std::atomic<bool> writerDone_{false};
    std::string received_;
    std::thread thread_;
};

}  // namespace testing_support
