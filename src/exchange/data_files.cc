#include "exchange/data_files.h"
