# Writes the web site's page, manifest, icons, printable cards and service worker into SITE, beside
# the program the build linked there (morvanta.js, .wasm, .data). The service worker lists every
# file of the site and carries a version made from their contents, so a changed site replaces the
# copies that phones keep.
#   cmake -DSITE=DIR -DPAGE=src/main/web/site -DASSETS=assets -DVERSION=x.y.z -P MakeSite.cmake
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${SITE}/icons ${SITE}/fonts)
foreach(_file index.html page.css page.js manifest.webmanifest tracker-worker.js)
    configure_file(${PAGE}/${_file} ${SITE}/${_file} COPYONLY)
endforeach()
foreach(_icon web_icon_192 web_icon_512 web_icon_maskable_512)
    configure_file(${ASSETS}/ui/${_icon}.png ${SITE}/icons/${_icon}.png COPYONLY)
endforeach()
configure_file(${ASSETS}/cards/cards.pdf ${SITE}/cards.pdf COPYONLY)
configure_file(/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf
               ${SITE}/fonts/Comfortaa-Bold.ttf COPYONLY)

file(GLOB_RECURSE _files RELATIVE ${SITE} ${SITE}/*)
list(FILTER _files EXCLUDE REGEX "^sw\\.js$")
list(SORT _files)
set(_hashes "")
set(_list "")
foreach(_file ${_files})
    file(SHA256 ${SITE}/${_file} _hash)
    string(APPEND _hashes "${_file} ${_hash}\n")
    if(_file STREQUAL "index.html")
        string(APPEND _list "  './',\n")
    else()
        string(APPEND _list "  './${_file}',\n")
    endif()
endforeach()
string(SHA256 _version "${VERSION}\n${_hashes}")
string(SUBSTRING ${_version} 0 16 SITE_VERSION)
set(SITE_FILES "[\n${_list}]")
configure_file(${PAGE}/sw.js.in ${SITE}/sw.js @ONLY)
