# Writes a compiled message catalog (the bytes msgfmt wrote to INPUT) into OUTPUT as a C++ array
# named NAME in the namespace catalog, so that the program carries its catalog inside itself.
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${SOURCE_NAME} at build time; not to be edited.\n"
  "#include <cstddef>\n\n"
  "namespace catalog {\n\n"
  "extern const unsigned char ${NAME}[];\n"
  "extern const std::size_t ${NAME_SIZE};\n"
  "alignas(4) const unsigned char ${NAME}[] = {\n  ${bytes}0};\n"
  "const std::size_t ${NAME_SIZE} = ${size};\n\n"
  "}  // namespace catalog\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
