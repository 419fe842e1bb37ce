// Number input from standard input for the numbered choosers.
#pragma once

int askNumber();
