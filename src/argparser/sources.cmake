# The translator parser: settings record, free functions, parser object, option loop and
# switch handlers.
set(QORA_ARGPARSER_SOURCES
  argparser/settings_record.cpp
  argparser/narrow_conversion.cpp
  argparser/file_utils.cpp
  argparser/saved_locale.cpp
  argparser/marker.cpp
  argparser/parser_object.cpp
  argparser/option_loop.cpp
  argparser/switch_handlers.cpp
)
