# The flags every plug-in is built with, for every build path: CMake (cmake/flags.cmake),
# the Octave package (package/Makefile includes this file) and the toolbox folder
# (build_plugins.m). So that all three can read it, it holds only lines "NAME = value" and
# comment lines; a value may name an earlier line as $(NAME), and $(ROOT) stands for the
# source folder (the folder src/ in the package archive).

# The one symbol a plug-in exports: the entry the host calls.
EXPORT = mexFunction

# Compiler flags per toolchain, added after the host's own (mkoctfile's CXXFLAGS, the
# CXXFLAGS or COMPFLAGS of MATLAB's mex). Results are fixed to the last bit by the order of
# operations: no product is contracted with the following addition into a fused
# multiply-add, never fast-math, never tuning for the build machine.
# -Wno-psabi: GCC notes that the ABI for passing 32-byte vectors by value changed in GCC 4.6,
# and Clang warns that passing or returning a 32- or 64-byte vector in a function built
# without AVX (or AVX-512) changes the ABI. The lane arithmetic (shared/lanes.h) passes such
# vectors only between inlined functions of one plug-in, never across a library boundary,
# so neither applies; a #pragma cannot silence GCC's, as GCC emits it while generating code.
# -Wno-pass-failed (Clang): Clang takes `#pragma GCC unroll` as a request and warns where it
# cannot carry it out (loops of the lane solvers whose trip count it no longer knows once
# their forms are inlined). The pragma is a hint to the optimizer that changes no operation
# and no order of operations; where it is not followed the loop is simply not unrolled.
# -fno-var-tracking: where the host's flags ask for debug information (mkoctfile's -g),
# GCC's tracking of variable locations through the unrolled lane solvers is a large part of
# their compile time (time `mkoctfile --mex -c -I. plugins/pagesolve/solvethree.cc` with
# CXXFLAGS="$(mkoctfile -p CXXFLAGS) -std=c++17" with and without the flag to see it); it
# changes no generated instruction, only how a debugger finds variables in optimized code.
# -fpeel-loops -fipa-cp-clone -funswitch-loops -fvect-cost-model=dynamic (GCC): four of the
# optimisations -O3 adds to the host's -O2. Each changes which instructions carry out the
# operations, never an operation or its order: the results stay bit for bit
# (scripts/samebits.sh). Without them the package-built lane solvers ran up to 2.8x slower
# than the CMake Release build's (-O3) in paired rounds: pagesolve with 3 right-hand sides
# 1.29-2.75 at n = 2-6, with one 1.44-1.92 at n = 3-6 (1.27-2.77 and 1.42-1.74 with all
# but -fpeel-loops). With them, 0.94-1.10 at n = 3-6 and
# 1.35 at n = 2 with 3 right-hand sides, 0.89-1.05 at n = 2-6 with one (scripts/perf.sh
# flags, rows "package-built / Release"). -fpeel-loops does most of it and costs most: of
# the 1.9 s the four add to the longest compile, plugins/pagesolve/solvethree.cc (12.9 ->
# 14.8 s of one core, timed alone; all of -O3 takes it to 17.4 s), 2 s go away without it,
# 1 s without -fvect-cost-model=dynamic, the others cost nothing measurable. The rest of
# -O3 goes only to the sources of FULLOPT_SOURCES below. Clang has no such subsets of its
# -O3 and takes none of them.
CXXFLAGS_GCC = -std=c++17 -ffp-contract=off -fno-fast-math -Wno-psabi -fno-var-tracking -fpeel-loops -fipa-cp-clone -funswitch-loops -fvect-cost-model=dynamic
CXXFLAGS_CLANG = -std=c++17 -ffp-contract=off -fno-fast-math -Wno-psabi -Wno-pass-failed
# Debug information, added after the flags above where a host's own tools build the
# plug-ins (package/Makefile, build_plugins.m; not the CMake build, whose build type
# decides it): none. mkoctfile's CXXFLAGS carry -g, and the debug information made four
# fifths of the package-built plug-ins' bytes (pagesolve.mex 11.8 MB, 2.5 MB of it code) and
# a fifth of the lane solvers' compile time (16.4 s of stacksolve.cc, 13.0 s with -g0 or
# -g1; scripts/perf.sh build measures both). It changes no generated instruction.
NODEBUG_GCC = -g0
NODEBUG_CLANG = -g0
NODEBUG_MSVC =

# The sources compiled at the compiler's full optimisation (-O3), after all other flags,
# wherever the plug-ins are built (CMake, package/Makefile, build_plugins.m): the
# element-wise kernels, which compile in about a second either way and at -O2 ran up to
# 3.8x slower than the Release build's (gaussprob, gaussquant, seriessum: 0.97-1.02 with
# -O3), and the lane solvers whose compile stays under 15 s with it: batchsolve's
# (gathersolve.cc 9.7 -> 11.6 s timed alone; batchsolve n = 40 1.36-1.45 over the Release
# build with the four flags above alone, 0.99 with -O3), pagesolve's for one right-hand
# side (stacksolve.cc 13.0 -> 14.9 s; n = 40 1.46 -> 1.01) and the run-time order solver
# (pivotsolve.cc, half a second). solvetwo.cc and solvethree.cc would take 16.4 and 17.4 s,
# so pagesolve with 3 right-hand sides stays 1.55x slower than the Release build at n = 40.
# -O3 changes no operation and no order of operations either. MSVC's /O2 is its fullest
# optimisation already.
FULLOPT_SOURCES = plugins/gaussprob/phieval.cc plugins/gaussquant/quanteval.cc plugins/seriessum/serieseval.cc plugins/batchsolve/gathersolve.cc plugins/pagesolve/stacksolve.cc shared/pivotsolve.cc
FULLOPT_GCC = -O3
FULLOPT_CLANG = -O3
FULLOPT_MSVC =

# MSVC from Visual Studio 2022 on contracts nothing under /fp:precise (earlier versions
# may), and has no fast-math unless /fp:fast is given.
CXXFLAGS_MSVC = /std:c++17 /fp:precise

# Linker flags per binary format that make a plug-in export $(EXPORT) and nothing else.
# ELF (Linux and the BSDs, with GNU ld, gold or lld): the version script host/exports.map,
# and each plug-in binds its own symbols first.
LDFLAGS_ELF = -Wl,--version-script=$(ROOT)/host/exports.map -Wl,-Bsymbolic
# Mach-O (macOS, Apple's linker); symbols there carry a leading underscore.
LDFLAGS_MACHO = -Wl,-exported_symbol,_$(EXPORT)
# PE (Windows) with GNU ld (MinGW): nothing is exported automatically; what host/plugin.h
# marks dllexport ($(EXPORT) alone) is. MSVC's link exports only what is marked dllexport
# anyway, so it takes no flag.
LDFLAGS_MINGW = -Wl,--exclude-all-symbols
LDFLAGS_MSVC =
