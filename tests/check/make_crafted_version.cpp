// Writes a crafted file of crafted_version.h, for mimicor-check under Wine and the fuzzer's seeds.
//   make_crafted_version zero-length-version|version-nodes BYTES FILE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/check/crafted_version.h"

// Builds the whole crafted file in memory from checked arguments, then writes it out; the exit
// code is 2 for bad arguments, 1 for a failed write.
int main(int argc, char** argv)
{
    // A wrong argument count gives size 0, so the test below stops before it reads argv[1].
    const unsigned long size = argc == 4 ? strtoul(argv[2], nullptr, 10) : 0;
    // A number too big for strtoul comes back as ULONG_MAX, which is no multiple of 512.
    if (size < 1024 || size % 512 != 0 || size > 0xffffffffu ||
        (strcmp(argv[1], "zero-length-version") != 0 && strcmp(argv[1], "version-nodes") != 0)) {
        fprintf(stderr, "usage: make_crafted_version zero-length-version|version-nodes BYTES FILE\n"
                        "  BYTES a multiple of 512, at least 1024\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = strcmp(argv[1], "version-nodes") == 0
                                           ? version_nodes_file(size, MOST_VERSION_CHILDREN)
                                           : zero_length_version_file(size);
    FILE* file = fopen(argv[3], "wb");
    // Buffered bytes may reach the disk only in fclose, so its result counts too.
    if (file == nullptr || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || fclose(file) != 0) {
        perror(argv[3]);
        return 1;
    }
    return 0;
}
