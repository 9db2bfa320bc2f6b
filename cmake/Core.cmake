# The portable core: the same sources for the Linux programs (against the
# simulated PC) and the real-mode DOS programs. The language is chosen by the
# catalogue compiled in and by DRVSCOPE_FRENCH.
file(GLOB DRVSCOPE_CORE_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/common/*.cpp
  ${PROJECT_SOURCE_DIR}/hw/*.cpp
  ${PROJECT_SOURCE_DIR}/driver/*.cpp
  ${PROJECT_SOURCE_DIR}/report/*.cpp)
set(DRVSCOPE_CATALOGUE_en ${PROJECT_SOURCE_DIR}/messages/catalogue_en.cpp)
set(DRVSCOPE_CATALOGUE_fr ${PROJECT_SOURCE_DIR}/messages/catalogue_fr.cpp)

foreach(lang en fr)
  add_library(drvscope_core_${lang} OBJECT ${DRVSCOPE_CORE_SOURCES} ${DRVSCOPE_CATALOGUE_${lang}})
  # hw/platform.h takes the rest of the machine operations from the back
  # end: here the simulated PC's.
  target_include_directories(drvscope_core_${lang} PUBLIC ${PROJECT_SOURCE_DIR}
                                                          ${PROJECT_SOURCE_DIR}/platform/sim)
  # The core must stay free of what the real-mode build cannot have.
  target_compile_options(drvscope_core_${lang} PRIVATE -fno-rtti -ffreestanding)
  # The simulated PC has a stand-in for the firmware's pass-through
  # protocols (platform/sim/sim_firmware.h), so the core's side of them is
  # tested there; the DOS programs have none.
  target_compile_definitions(drvscope_core_${lang} PUBLIC DRVSCOPE_FIRMWARE_PASS_THRU=1)
  if(lang STREQUAL "fr")
    target_compile_definitions(drvscope_core_${lang} PUBLIC DRVSCOPE_FRENCH=1)
  endif()
endforeach()
