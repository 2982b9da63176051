# cmake -D DIR=folder -D FILES=a,b -P sha256sums.cmake
# Writes DIR/SHA256SUMS for FILES in DIR, as sha256sum -c reads it.
set(sums "")
string(REPLACE "," ";" FILES "${FILES}")
foreach(name IN LISTS FILES)
  file(SHA256 "${DIR}/${name}" hash)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE "${DIR}/SHA256SUMS" "${sums}")
