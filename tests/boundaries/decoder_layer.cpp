// Must not compile with what linking the pipeline exports: a decoder layer is its own.
#include "pipeline/png_chunks.h"
