# The named-argument parser: registry, pair parsing, typed getters, and its archive
# expansion.
set(QORA_OPARGPARSER_SOURCES
  opargparser/named_parser_impl.cpp
  opargparser/pair_parser.cpp
  opargparser/typed_values.cpp
  opargparser/named_parser.cpp
  archive/named_expansion.cpp
)
