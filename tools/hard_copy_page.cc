/*
 * Interprets a printer's byte stream as dots on paper, turns or enlarges the result and writes it
 * as a PNG. ReadPrinterStream walks the bytes once, tracking head position and line pitch, and
 * collects bands that only point into the stream. At each page end LayOut copies their dots into a
 * Bitmap, so a finished Page no longer needs the stream. Upright and Scaled each build a new
 * Bitmap and leave their input alone.
 */
#include "tools/hard_copy_page.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace tools {

namespace {

constexpr int kPins = 8;

// Reads count decimal digits without moving the caller's position, which the caller must advance
// itself; "0400" gives 400.
int Digits(std::string_view stream, std::size_t at, int count) {
  if (at + count > stream.size()) {
    throw std::runtime_error("a command cut short at the end of the stream");
  }
  int value = 0;
  for (int i = 0; i < count; ++i) {
    const char c = stream[at + i];
    if (c < '0' || c > '9') {
      throw std::runtime_error("a command's count is not decimal");
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

struct Band {
  int row, column;
  std::string_view bytes;
};

// Lays the bands of one page on paper just large enough to hold them.
Page LayOut(const std::vector<Band>& bands, int line_pitch_rows) {
  Page page;
  page.bands = static_cast<int>(bands.size());
  if (bands.empty()) {
    return page;
  }
  int width = 0, height = 0;
  for (const Band& band : bands) {
    width = std::max(width, band.column + static_cast<int>(band.bytes.size()));
    height = std::max(height, band.row + kPins);
    page.band_length =
        std::max(page.band_length, static_cast<int>(band.bytes.size()));
  }
  // The row never decreases within a page, so front and back are the top and bottom bands. With 80
  // bands at pitch 4, the first at row 8, the last lies at row 324 and band_rows is 324 + 4 - 8 =
  // 320.
  page.first_band_row = bands.front().row;
  page.band_rows = bands.back().row + line_pitch_rows - page.first_band_row;
  // A pitch above eight rows reaches below the last band's pins, so the paper is stretched to
  // cover it.
  height = std::max(height, page.first_band_row + page.band_rows);
  page.paper = Bitmap(width, height);
  for (const Band& band : bands) {
    for (std::size_t i = 0; i < band.bytes.size(); ++i) {
      const auto byte = static_cast<std::uint8_t>(band.bytes[i]);
      for (int pin = 0; pin < kPins; ++pin) {
        if ((byte >> pin) & 1) {
          // Ink is only added: where a pitch below eight makes bands overlap, a blank pin leaves
          // an earlier dot standing.
          page.paper.at(band.column + static_cast<int>(i), band.row + pin) = 1;
        }
      }
    }
  }
  return page;
}

}  // namespace

std::vector<Page> ReadPrinterStream(std::string_view stream) {
  std::vector<Page> pages;
  std::vector<Band> bands;
  int row = 0, column = 0;
  int pitch = kPins;
  std::size_t at = 0;
  auto end_page = [&] {
    pages.push_back(LayOut(bands, pitch));
    bands.clear();
    row = column = 0;
    pitch = kPins;
  };
  while (at < stream.size()) {
    const char c = stream[at++];
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      row += pitch;
    } else if (c == '\x1B') {
      if (at >= stream.size()) {
        throw std::runtime_error("ESC at the end of the stream");
      }
      const char command = stream[at++];
      switch (command) {
      case 'H':
      case 'D':
      case 'M':
        break;
      case 'T':
        // 120ths of an inch, at 80 pin rows to the inch.
        pitch = Digits(stream, at, 2) * 2 / 3;
        at += 2;
        break;
      case 'S': {
        const int count = Digits(stream, at, 4);
        at += 4;
        if (at + count > stream.size()) {
          throw std::runtime_error("a bit image cut short");
        }
        bands.push_back({row, column, stream.substr(at, count)});
        at += count;
        column += count;
        break;
      }
      case 'c':
        if (at < stream.size()) {
          ++at;  // the reset's argument
        }
        // A reset with no bands before it still yields a page, an empty one, which counts in the
        // numbering.
        end_page();
        break;
      default:
        throw std::runtime_error(std::string("unknown command ESC ") + command);
      }
    }
  }
  if (!bands.empty()) {
    end_page();
  }
  return pages;
}

Bitmap Upright(const Page& page) {
  Bitmap upright(page.band_rows, page.band_length);
  for (int x = 0; x < upright.width; ++x) {
    // The screen's left edge was printed last, so x counts up from the bottom row: with
    // first_band_row 8 and band_rows 640, x = 0 reads row 647 and x = 639 reads row 8.
    const int row = page.first_band_row + page.band_rows - 1 - x;
    for (int y = 0; y < upright.height; ++y) {
      if (row < page.paper.height && y < page.paper.width) {
        upright.at(x, y) = page.paper.at(y, row);
      }
    }
  }
  return upright;
}

Bitmap Scaled(const Bitmap& bitmap, int scale) {
  Bitmap scaled(bitmap.width * scale, bitmap.height * scale);
  for (int y = 0; y < scaled.height; ++y) {
    for (int x = 0; x < scaled.width; ++x) {
      scaled.at(x, y) = bitmap.at(x / scale, y / scale);
    }
  }
  return scaled;
}

void WritePng(const Bitmap& bitmap, const std::string& path) {
  // Checked before fopen, so an empty page neither creates nor truncates the file.
  if (bitmap.width == 0 || bitmap.height == 0) {
    throw std::runtime_error("an empty page");
  }
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"),
                                             &std::fclose);
  if (!file) {
    throw std::runtime_error("cannot create " + path);
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng has no memory");
  }
  // Allocated before setjmp, so that a jump back does not skip its destructor.
  std::vector<png_byte> line(bitmap.width);
  // libpng reports its failures by longjmp; nothing here owns anything a
  // jump would leak but the structures destroyed below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot write " + path);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, bitmap.width, bitmap.height, 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      line[x] = bitmap.at(x, y) ? 0 : 255;
    }
    png_write_row(png, line.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may fail only when flushed, and the result of the fclose run by the unique_ptr
  // is dropped, so late write errors are caught here.
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace tools
