// hard_copy_png: a picture of the page a printer makes of a screen hard copy.
//
//   hard_copy_png [--page N] [--scale N] [--as-printed] STREAM PNG
//
// STREAM holds the bytes sent to the printer (the file the printer setting
// named); PNG receives page N (from 1; the first by default), turned upright
// unless --as-printed, each dot a square of N pixels (1 by default).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tools/hard_copy_page.h"

namespace {

int Usage() {
  std::cerr << "usage: hard_copy_png [--page N] [--scale N] [--as-printed] "
               "STREAM PNG\n";
  return 2;
}

bool ParseCount(const char* text, int& value) {
  char* end = nullptr;
  long parsed = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || parsed < 1 || parsed > 64) {
    return false;
  }
  value = static_cast<int>(parsed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int page_number = 1;
  int scale = 1;
  bool as_printed = false;
  std::string paths[2];
  int path_count = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--page" || arg == "--scale") && i + 1 < argc) {
      if (!ParseCount(argv[++i], arg == "--page" ? page_number : scale)) {
        return Usage();
      }
    } else if (arg == "--as-printed") {
      as_printed = true;
    } else if (path_count < 2 && !arg.empty() && arg[0] != '-') {
      paths[path_count++] = arg;
    } else {
      return Usage();
    }
  }
  if (path_count != 2) {
    return Usage();
  }
  try {
    std::ifstream in(paths[0], std::ios::binary);
    if (!in) {
      throw std::runtime_error("cannot read " + paths[0]);
    }
    const std::string stream((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    const std::vector<tools::Page> pages = tools::ReadPrinterStream(stream);
    if (page_number > static_cast<int>(pages.size())) {
      throw std::runtime_error(paths[0] + " holds " +
                               std::to_string(pages.size()) + " page(s)");
    }
    const tools::Page& page = pages[page_number - 1];
    tools::Bitmap picture = as_printed ? page.paper : tools::Upright(page);
    tools::WritePng(tools::Scaled(picture, scale), paths[1]);
    std::cerr << paths[1] << ": page " << page_number << " of " << pages.size()
              << ", " << page.bands << " bands, " << picture.width * scale
              << " x " << picture.height * scale << "\n";
  } catch (const std::exception& failure) {
    std::cerr << "hard_copy_png: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
