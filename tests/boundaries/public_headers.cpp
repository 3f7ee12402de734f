// Compiled with only what linking the pipeline exports: its public headers by folder.
#include "colour/colour_map.h"
#include "colour/palette.h"
#include "pipeline/failures.h"
#include "pipeline/line_text.h"
#include "pipeline/load_picture.h"
#include "pipeline/png_source.h"
#include "pipeline/stages.h"
#include "pipeline/png_encoder.h"
