set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# Debian's armhf default is below the deliverable's baseline: ARMv7-A with
# VFPv4 and NEON, hard-float calling convention.
set(KT_ARM_FLAGS "-march=armv7-a -mfpu=neon-vfpv4 -mfloat-abi=hard")
# GCC notes an old ABI change of parameter passing; it concerns no interface here.
set(KT_ARM_WARNINGS "-Wno-psabi")
set(CMAKE_C_FLAGS_INIT "${KT_ARM_FLAGS} ${KT_ARM_WARNINGS}")
set(CMAKE_CXX_FLAGS_INIT "${KT_ARM_FLAGS} ${KT_ARM_WARNINGS}")
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The cortex-a7 model is exactly ARMv7-A with VFPv4 and NEON.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm;-cpu;cortex-a7;-L;/usr/arm-linux-gnueabihf)
set(KT_VARIANT armhf)
