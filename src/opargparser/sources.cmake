# The named-argument parser: its implementation class, pair parsing, typed getters, and
# its archive argument.
set(QORA_OPARGPARSER_SOURCES
  opargparser/named_parser_impl.cpp
  opargparser/pair_parser.cpp
  opargparser/typed_values.cpp
  opargparser/named_parser.cpp
  opargparser/archive_argument.cpp
)
