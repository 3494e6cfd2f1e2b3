# Writes SHA256SUMS beside ZIP: the zip's sum, and the DLL's under its path in the unpacked zip.
get_filename_component(folder ${ZIP} DIRECTORY)
get_filename_component(name ${ZIP} NAME)
file(SHA256 ${ZIP} zip_sum)
file(SHA256 ${DLL} dll_sum)
file(WRITE ${folder}/SHA256SUMS "${zip_sum}  ${name}\n${dll_sum}  ${DLL_PATH}\n")
