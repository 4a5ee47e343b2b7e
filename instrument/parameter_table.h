// The instrument's 68 parameters and 120 programs, appended to a freshly
// constructed plug-in (the constructor calls them at their places).
#pragma once

class KestruneTessaly;

// Appends the 68 parameters in index order; every cell starts at its default.
void addInstrumentParameters(KestruneTessaly& plugin);
// Appends the 120 programs in program order.
void addInstrumentPrograms(KestruneTessaly& plugin);
