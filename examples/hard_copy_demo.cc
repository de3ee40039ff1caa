// hard_copy_demo: fills the screen with Japanese text, reverse video and a
// drawing on two graphics planes, prints its hard copy in both sizes and
// renders the pages as pictures.
//
//   hard_copy_demo [--terminal] [DIR]
//
// With --terminal the screen is shown on this terminal first, and printed
// when a key is pressed.
// Writes into DIR (the current directory by default; made if missing)
// hardcopy.prn, the bytes the printer received (full-size page, then half-size
// page), and hardcopy.png and hardcopy-half.png, the pages as printed, turned
// upright. With OKIKAERU_PRINTER set, the pages go to that printer instead and
// no picture is made.

#include <iconv.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "error/error.h"
#include "host/bitmap_font.h"
#include "host/host_console.h"
#include "host/printer_device.h"
#include "pc98/console.h"
#include "pc98/graphics_planes.h"
#include "pc98/model_console.h"
#include "toolbox/print_screen_image.h"
#include "tools/hard_copy_page.h"

namespace {

// A screen nobody looks at and a keyboard nobody types on.
class PageConsole : public pc98::ModelConsole {
 public:
  std::string ReadConsoleLine() override { return {}; }
  std::string PollKey() override { return "\r"; }
};

// The example's texts are written in UTF-8; the screen takes Shift JIS.
std::string Sjis(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string out(utf8.size() * 2 + 8, '\0');
  char* src = const_cast<char*>(utf8.data());
  std::size_t left = utf8.size();
  char* dst = out.data();
  std::size_t room = out.size();
  if (cd == reinterpret_cast<iconv_t>(-1) ||
      iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1)) {
    std::cerr << "hard_copy_demo: iconv cannot convert to CP932\n";
    std::exit(1);
  }
  iconv_close(cd);
  out.resize(out.size() - room);
  return out;
}

// The console's colour numbers (pc98/console.h).
constexpr int kBlack = 0;
constexpr int kBlue = 1;
constexpr int kGreen = 2;
constexpr int kRed = 4;
constexpr int kWhite = 7;

void Put(int row, int column, const std::string& utf8, int foreground = kWhite,
         int background = kBlack) {
  pc98::SetColor(foreground, background);
  pc98::PlaceCursor(row, column);
  pc98::WriteText(Sjis(utf8));
}

void FillScreen() {
  pc98::ClearScreen();
  std::string title = Sjis("  OKIKAERU  画面ハードコピーの見本");
  title.resize(80, ' ');  // the whole top row in reverse video
  pc98::SetColor(kBlack, kWhite);
  pc98::PlaceCursor(1, 1);
  pc98::WriteText(title);
  Put(3, 3, "春はあけぼの。やうやう白くなりゆく山ぎは、少しあかりて、");
  Put(4, 3, "紫だちたる雲の細くたなびきたる。");
  Put(6, 3, "半角カナ：ｱｲｳｴｵ ｶﾞｷﾞｸﾞｹﾞｺﾞ ﾊﾟﾋﾟﾌﾟ   円記号：\\1,980");
  Put(7, 3, "全角英数：ＡＢＣ１２３  ASCII: The quick brown fox.");
  Put(8, 3, "NEC 特殊文字：①②③ Ⅰ Ⅱ Ⅲ ㈱ № ㍉   IBM 拡張：ⅰⅱⅲ 髙﨑");
  Put(10, 3, "［");
  Put(10, 5, "反転表示", kBlack, kWhite);
  Put(10, 13, "］の文字は白黒が逆になります。");
  Put(11, 3, "色：");
  Put(11, 7, "赤", kRed);
  Put(11, 10, "緑", kGreen);
  Put(11, 13, "青", kBlue);
  Put(11, 16, "（色は印刷されません）");
  const char* kana[] = {"あいうえお", "かきくけこ", "さしすせそ", "たちつてと",
                        "なにぬねの", "はひふへほ", "まみむめも", "やゆよ",
                        "らりるれろ", "わをん"};
  for (int i = 0; i < 10; ++i) {
    Put(13 + i, 3, kana[i]);
    Put(13 + i, 16, std::to_string(i + 1) + " 行目");
  }
  Put(24, 3, "グラフィック画面の円と枠も重ねて印刷しています。");
  Put(25, 1, "ｴﾗｰ ﾃﾞｽ｡OK? ", kBlack, kWhite);
}

// A frame on plane 0 and a circle on plane 1, in the screen's lower right.
void DrawPlanes() {
  pc98::GraphicsPlanes& planes = pc98::Graphics();
  planes.Clear();
  for (int x = 320; x < 632; ++x) {
    planes.SetDot(0, x, 200, true);
    planes.SetDot(0, x, 390, true);
  }
  for (int y = 200; y <= 390; ++y) {
    planes.SetDot(0, 320, y, true);
    planes.SetDot(0, 631, y, true);
  }
  const double kPi = std::acos(-1.0);
  for (int step = 0; step < 2000; ++step) {
    const double angle = 2 * kPi * step / 2000;
    // PC-98 dots are taller than wide: a circle is wider in dots.
    const int x = 476 + static_cast<int>(std::lround(110 * std::cos(angle)));
    const int y = 295 + static_cast<int>(std::lround(80 * std::sin(angle)));
    planes.SetDot(1, x, y, true);
  }
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  bool on_terminal = false;
  std::filesystem::path dir = ".";
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--terminal") {
      on_terminal = true;
    } else {
      dir = argv[i];
    }
  }
  const std::string stream_path = (dir / "hardcopy.prn").string();
  const bool own_printer = std::getenv("OKIKAERU_PRINTER") == nullptr;
  if (own_printer) {
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    std::filesystem::remove(stream_path);
    setenv("OKIKAERU_PRINTER", stream_path.c_str(), 1);
  }

  PageConsole page_console;
  std::unique_ptr<pc98::ConsoleDevice> terminal;
  try {
    if (on_terminal) {
      terminal = host::OpenHostConsole();
    }
  } catch (const error::Error& failure) {
    std::cerr << "hard_copy_demo: no terminal, error " << failure.number()
              << "\n";
    return 1;
  }
  pc98::InstallConsole(terminal ? terminal.get() : &page_console);
  host::SystemFont font;
  if (!font.HasShinonome()) {
    std::cerr << "hard_copy_demo: the Shinonome fonts are missing; install "
                 "xfonts-shinonome (and unifont)\n";
  }
  pc98::InstallFont(&font);
  host::InstallPrinter();

  FillScreen();
  DrawPlanes();
  if (terminal) {
    terminal->Flush();
    while (pc98::PollKey().empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  try {
    std::int16_t planes = 3;
    const std::int16_t full = 0, half = 1;
    toolbox::PrintScreenImage(planes, full);
    toolbox::PrintScreenImage(planes, half);
    pc98::InstallConsole(&page_console);
    terminal.reset();  // the terminal as it was, before anything is said
  } catch (const error::Error& failure) {
    pc98::InstallConsole(&page_console);
    terminal.reset();
    std::cerr << "hard_copy_demo: printing failed, error " << failure.number()
              << "\n";
    return 1;
  }
  if (!own_printer) {
    std::cout << "printed two pages to " << std::getenv("OKIKAERU_PRINTER")
              << "\n";
    return 0;
  }

  try {
    const std::vector<tools::Page> pages =
        tools::ReadPrinterStream(ReadAll(stream_path));
    const std::string pictures[] = {(dir / "hardcopy.png").string(),
                                    (dir / "hardcopy-half.png").string()};
    for (int i = 0; i < 2 && i < static_cast<int>(pages.size()); ++i) {
      tools::WritePng(tools::Upright(pages[i]), pictures[i]);
    }
    std::cout << "printer bytes: " << stream_path << "\n"
              << "full size:     " << pictures[0] << "\n"
              << "half size:     " << pictures[1] << "\n";
  } catch (const std::exception& failure) {
    std::cerr << "hard_copy_demo: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
