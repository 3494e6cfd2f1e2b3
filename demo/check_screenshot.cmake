# Checks that PNG is a well-formed, compressed PNG file: the signature, chunks
# from IHDR to IEND that fill the file exactly, a zlib stream, and fewer bytes
# than the image has pixels (stored pixels take three or four bytes each).
file(READ ${PNG} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")

# Sets out to the count bytes at offset, as hex digits.
function(bytes offset count out)
    math(EXPR from "${offset} * 2")
    math(EXPR length "${count} * 2")
    string(SUBSTRING "${hex}" ${from} ${length} value)
    set(${out} ${value} PARENT_SCOPE)
endfunction()

bytes(0 8 signature)
if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${PNG} does not start with the PNG signature: ${signature}")
endif()

# Each chunk: 4-byte length, 4-byte type, data, 4-byte CRC.
set(types "")
set(at 8)
while(at LESS size)
    math(EXPR data "${at} + 8")
    if(data GREATER size)
        message(FATAL_ERROR "${PNG} ends inside a chunk header at byte ${at}")
    endif()
    bytes(${at} 4 length)
    math(EXPR length "0x${length}")
    math(EXPR type_at "${at} + 4")
    bytes(${type_at} 4 type)
    list(APPEND types ${type})
    if(type STREQUAL "49484452")  # IHDR
        bytes(${data} 4 width)
        math(EXPR data4 "${data} + 4")
        bytes(${data4} 4 height)
        math(EXPR width "0x${width}")
        math(EXPR height "0x${height}")
    elseif(type STREQUAL "49444154" AND NOT DEFINED zlib)  # the first IDAT
        bytes(${data} 2 zlib)
    endif()
    math(EXPR at "${data} + ${length} + 4")
endwhile()
list(GET types 0 first)
list(GET types -1 last)
if(NOT at EQUAL size OR NOT first STREQUAL "49484452" OR NOT last STREQUAL "49454e44" OR NOT DEFINED zlib)
    message(FATAL_ERROR "${PNG}: chunks ${types} do not run from IHDR through IDAT to IEND filling its ${size} bytes")
endif()

# Deflate with a 32 KB window, and a header check that is a multiple of 31.
math(EXPR check "0x${zlib} % 31")
if(NOT zlib MATCHES "^78" OR NOT check EQUAL 0)
    message(FATAL_ERROR "${PNG}: the image data is not a zlib stream (header ${zlib})")
endif()

math(EXPR pixels "${width} * ${height}")
message("${PNG}: ${width} x ${height}, ${size} bytes")
if(NOT size LESS pixels)
    message(FATAL_ERROR "${PNG}: ${size} bytes for ${pixels} pixels is not compressed")
endif()
