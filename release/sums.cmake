# Writes SHA256SUMS beside the zips ZIPS, which lie in one folder: each zip's sum, and each
# built file's under its path in the unpacked release zip. ZIPS are separated by |, and FILES
# alternates built file and path, separated by |.
string(REPLACE "|" ";" ZIPS "${ZIPS}")
list(GET ZIPS 0 first)
get_filename_component(folder ${first} DIRECTORY)
set(sums "")
foreach(zip ${ZIPS})
    get_filename_component(name ${zip} NAME)
    file(SHA256 ${zip} sum)
    string(APPEND sums "${sum}  ${name}\n")
endforeach()
string(REPLACE "|" ";" FILES "${FILES}")
while(FILES)
    list(POP_FRONT FILES built path)
    file(SHA256 ${built} sum)
    string(APPEND sums "${sum}  ${path}\n")
endwhile()
file(WRITE ${folder}/SHA256SUMS "${sums}")
