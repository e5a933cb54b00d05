#include "driver/program.hpp"
