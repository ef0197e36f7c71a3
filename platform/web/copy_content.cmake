# Copies the show's content (data, 3d/*.x, Kelvarin.mp3) from FROM to TO and writes
# content.json, the list of files the page fetches. A missing piece is left out of the
# copy but stays in the list, so the page reports it as the show would.
file(GLOB meshes RELATIVE ${FROM} ${FROM}/3d/*.x)
list(SORT meshes)
set(files data Kelvarin.mp3 ${meshes})
file(MAKE_DIRECTORY ${TO}/3d)
set(json "")
foreach(f IN LISTS files)
  if(EXISTS ${FROM}/${f})
    file(COPY_FILE ${FROM}/${f} ${TO}/${f} ONLY_IF_DIFFERENT)
  endif()
  string(APPEND json "\"${f}\",")
endforeach()
string(REGEX REPLACE ",$" "" json "${json}")
file(WRITE ${TO}/content.json.new "[${json}]\n")
file(COPY_FILE ${TO}/content.json.new ${TO}/content.json ONLY_IF_DIFFERENT)
file(REMOVE ${TO}/content.json.new)
