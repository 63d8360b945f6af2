// The process entry: everything the program does starts in app::app_main.
#include <string>
#include <vector>

#include "main/app_main.h"
#include "platform/free_memory.h"

int main(int argc, char** argv) {
  platform::keep_allocator_lean();
  std::vector<std::string> arguments(argv, argv + argc);
  return app::app_main(arguments);
}
