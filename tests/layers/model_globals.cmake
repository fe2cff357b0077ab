# Fails when model/ holds mutable state outside a run: a variable at
# namespace scope that is not a constant, a static variable (local or
# member) that is not a constant, or a thread_local one. Every run keeps
# its state in its own objects, so that runs side by side never meet.
# Names the file and line of each.
#   cmake -DMODEL_DIR=<source>/model -P model_globals.cmake
file(GLOB_RECURSE sources "${MODEL_DIR}/*.h" "${MODEL_DIR}/*.cpp")
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines)
  file(RELATIVE_PATH name "${MODEL_DIR}/.." "${source}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    # The declaration up to its initializer, body or end.
    string(REGEX REPLACE "[={;].*$" "" head "${line}")
    set(mutable FALSE)
    if(line MATCHES "(^|[^A-Za-z_])thread_local[ \t]")
      set(mutable TRUE)
    elseif(line MATCHES "^[ \t]*static[ \t]" AND NOT line MATCHES "^[ \t]*static[ \t]+(constexpr|const)[ \t]"
           AND NOT head MATCHES "\\(")
      set(mutable TRUE)
    elseif(line MATCHES "^(extern[ \t]+)?[A-Za-z_][A-Za-z0-9_:<>,*& \t]*[ *&][A-Za-z_][A-Za-z0-9_]*(\\[[^]]*\\])*[ \t]*(=|\\{|;)"
           AND NOT line MATCHES "^(constexpr|inline|using|typedef|namespace|template|return|enum|struct|class|friend|static_assert|extern \"C\")[ \t]"
           AND NOT head MATCHES "\\(")
      # A constant at namespace scope is fine; a pointer to constants is not one.
      if(NOT line MATCHES "^const[ \t]" OR (head MATCHES "\\*" AND NOT head MATCHES "\\*[ \t]*const[ \t]"))
        set(mutable TRUE)
      endif()
    endif()
    if(mutable)
      string(STRIP "${line}" shown)
      string(APPEND found "  ${name}:${number}: ${shown}\n")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "The model holds mutable state outside a run:\n${found}")
endif()
list(LENGTH sources count)
message(STATUS "No mutable namespace-scope, static or thread_local variable in the ${count} files of ${MODEL_DIR}")
