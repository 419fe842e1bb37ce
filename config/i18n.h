// The message catalogue seam: the Unicode editions look every message up in
// the "vok" domain; the byte-text editions print their messages as they stand.
#pragma once
#include "config/edition.h"

#if defined(VOK_UNICODE)
#include <libintl.h>
#define _(s) gettext(s)
#else
#define _(s) (s)
#endif
// Marks a text for extraction without translating it where it stands.
#define N_(s) (s)
