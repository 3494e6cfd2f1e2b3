# Writes SHA256SUMS beside ZIP: the zip's sum, and each built file's under its path in the
# unpacked zip. FILES alternates built file and path, separated by |.
get_filename_component(folder ${ZIP} DIRECTORY)
get_filename_component(name ${ZIP} NAME)
file(SHA256 ${ZIP} sum)
set(sums "${sum}  ${name}\n")
string(REPLACE "|" ";" FILES "${FILES}")
while(FILES)
    list(POP_FRONT FILES built path)
    file(SHA256 ${built} sum)
    string(APPEND sums "${sum}  ${path}\n")
endwhile()
file(WRITE ${folder}/SHA256SUMS "${sums}")
