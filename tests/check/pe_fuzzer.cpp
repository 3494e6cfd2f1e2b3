// libFuzzer's target: every reader of the PE image, then the file checks, over one input.
// Built with AddressSanitizer, UBSan and the library's bounds assertions, so that a read
// outside the input stops the run, and with a time limit per input, so that a slow one does.
#include "tests/check/read_everything.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    read_everything(std::vector<uint8_t>(data, data + size));
    return 0;
}
