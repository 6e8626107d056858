// Any bytes at all as a file through the TGA reader's file path, the chunked reading the demo
// uses: it must give what the memory reader gives for the same bytes, the same picture at the
// same size or the same refusal for the same reason.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "assets/tga.h"

// A file in memory, opened again by its name as the demo opens its data files: a disk file
// rewritten for every input would make the disk the fuzzer's pace.
static int inputFile = -1;
static char inputPath[64];

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (inputFile < 0) {
        inputFile = memfd_create("tga_file_fuzzer", MFD_CLOEXEC);
        if (inputFile < 0)
            __builtin_trap();
        std::snprintf(inputPath, sizeof inputPath, "/proc/self/fd/%d", inputFile);
    }
    if (ftruncate(inputFile, 0) != 0 || pwrite(inputFile, data, size, 0) != ssize_t(size))
        __builtin_trap();

    int fileWidth = 0, fileHeight = 0, memoryWidth = 0, memoryHeight = 0;
    std::string fileReason, memoryReason;
    const std::unique_ptr<Pixel[]> fromFile(loadTga(inputPath, &fileWidth, &fileHeight, &fileReason));
    const std::unique_ptr<Pixel[]> fromMemory(decodeTga(data, size, &memoryWidth, &memoryHeight, &memoryReason));
    if (!fromFile != !fromMemory || fileReason != memoryReason)
        __builtin_trap();
    if (fromFile && (fileWidth != memoryWidth || fileHeight != memoryHeight ||
                     std::memcmp(fromFile.get(), fromMemory.get(),
                                 std::size_t(fileWidth) * std::size_t(fileHeight) * sizeof(Pixel)) != 0))
        __builtin_trap();
    return 0;
}
