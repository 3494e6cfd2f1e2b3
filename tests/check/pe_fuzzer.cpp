// libFuzzer's target: every reader of the PE image, then the file checks, over one input.
// Built with AddressSanitizer, UBSan and the library's bounds assertions, so that a read
// outside the input stops the run, and with a time limit per input, so that a slow one does.
#include "check/file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    const Image image = parse_image(bytes);
    for (uint32_t i = 0; i < 16; ++i)
        string_at(image, image.directoryRva[i]);
    read_exports(image);
    read_imports(image);
    read_version(image);
    read_load_config(image);
    read_debug_entries(image);
    Report report;
    check_file(bytes, {"", "1.0.0"}, report);
    return 0;
}
