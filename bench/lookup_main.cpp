// Driver of the look-up benchmark: one matchTreeFile call over a tree file, as
// the program makes it for a pattern (locale from the environment, the default
// flags), printing the sizes of the two match lists.
//
//   lookup_main [--reference] [--list] [-w] [+i] [-I] PATTERN TREEFILE
//
// --reference takes the direct form (line by line, every comparison through
// the full matcher) in place of the fast one; --list prints the matches too.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "database/treefile.h"

int main(int argc, char** argv) {
  setlocale(LC_ALL, "");
  int ignoreCase = 1;
  int wildOnly = 0;
  int ignoreDiacritics = 0;
  bool list = false;
  int arg = 1;
  for (; arg < argc && (argv[arg][0] == '-' || argv[arg][0] == '+') && argv[arg][1] != '\0'; ++arg) {
    const char* option = argv[arg];
    if (strcmp(option, "--reference") == 0) {
      vok::treefile::setReferencePath(true);
    } else if (strcmp(option, "--list") == 0) {
      list = true;
    } else if (strcmp(option, "-w") == 0) {
      wildOnly = 1;
    } else if (strcmp(option, "+i") == 0) {
      ignoreCase = 0;
    } else if (strcmp(option, "-I") == 0) {
      ignoreDiacritics = 1;
    } else {
      fprintf(stderr, "lookup_main: unknown option %s\n", option);
      return 2;
    }
  }
  if (argc - arg != 2) {
    fprintf(stderr, "usage: lookup_main [--reference] [--list] [-w] [+i] [-I] PATTERN TREEFILE\n");
    return 2;
  }
  nameset perfect = namesetNew();
  nameset wild = namesetNew();
  nameset banned = namesetNew();
  nameset filters = namesetNew();
  matchTreeFile(argv[arg], argv[arg + 1], ignoreCase, perfect, wild, banned, filters, 0, wildOnly,
                ignoreDiacritics);
  printf("perfect %u wild %u\n", namesetCount(perfect), namesetCount(wild));
  if (list) {
    for (nameset matches : {perfect, wild}) {
      for (unsigned i = 0; i < namesetCount(matches); ++i) printf("%s\n", namesetAt(i, matches));
    }
  }
  for (nameset list : {perfect, wild, banned, filters}) namesetRelease(list, 1);
  return 0;
}
