# One warning list for every target of the project.
function(tk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
