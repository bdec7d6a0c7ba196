# The named-argument parser: registry, pair parsing, typed getters.
set(QORA_OPARGPARSER_SOURCES
  opargparser/named_parser.cpp
)
