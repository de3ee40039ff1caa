#ifndef UTILITY_USAGE_H_
#define UTILITY_USAGE_H_

// clang-format off
// What --help prints, in Shift JIS; its UTF-8 form:
//
// okikaeru: Shift JIS テキストファイルの検索・置換 / Shift JIS search and replace
//
// 使い方 Usage:
//   okikaeru TARGET          組を入力して置換し、組は OKIKAERU.PRS に保存
//                            type the pairs in, save them to OKIKAERU.PRS and
//                            rewrite TARGET
//   okikaeru /FPAIRS TARGET  ファイル PAIRS の組で置換 (/F だけなら OKIKAERU.PRS)
//                            take the pairs from the file PAIRS (/F alone:
//                            OKIKAERU.PRS)
//   okikaeru /B TARGET       バックアップ OKIKAERU.ORG を TARGET にコピーして戻す
//                            copy the backup OKIKAERU.ORG back over TARGET
//   okikaeru --help | -h | /?   この説明 / this text
//   okikaeru --version          版 / the version
//
// 組ファイル: Shift JIS、改行は CR LF。検索文字列と置換後の文字列を 1 行ずつ交互
//   に書き、最後に空行を 2 行。
// Pair file: Shift JIS with CR LF line ends; a search text and its replacement
//   on lines of their own, pair after pair, ended by two empty lines.
//
// 書き込むファイル (カレントディレクトリ) / Files written (current directory):
//   OKIKAERU.ORG  書き換える前の対象ファイル (1 世代) / the target as it was
//   OKIKAERU.PRS  入力した組 / the pairs typed in
//   OKIKAERU.$$$  書き換え中のテキスト、失敗のときに残る / the new text while
//                 it is made, left behind by a failure
//
// 終了ステータス: 0、エラーのときはその番号 (53 ファイルが見つかりません…)
// Exit status: 0, or the number of the error that ended the run (53 file not
//   found, 76 directory not found, 61 disk full, ...)
//
// 詳しくは / More: man okikaeru
// clang-format on

namespace utility {

inline constexpr char kUsage[] =
    "okikaeru: Shift JIS \x83"
    "e\x83L\x83X\x83g\x83t\x83@\x83"
    "C\x83\x8B\x82\xCC\x8C\x9F\x8D\xF5\x81"
    "E\x92u\x8A\xB7 / Shift JIS search and replace\n"
    "\n"
    "\x8Eg\x82\xA2\x95\xFB Usage:\n"
    "  okikaeru TARGET          "
    "\x91g\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x92u\x8A\xB7\x82\xB5\x81"
    "A\x91g\x82\xCD OKIKAERU.PRS \x82\xC9\x95\xDB\x91\xB6\n"
    "                           type the pairs in, save them to OKIKAERU.PRS "
    "and\n"
    "                           rewrite TARGET\n"
    "  okikaeru /FPAIRS TARGET  \x83t\x83@\x83"
    "C\x83\x8B PAIRS \x82\xCC\x91g\x82\xC5\x92u\x8A\xB7 (/F "
    "\x82\xBE\x82\xAF\x82\xC8\x82\xE7 OKIKAERU.PRS)\n"
    "                           take the pairs from the file PAIRS (/F alone:\n"
    "                           OKIKAERU.PRS)\n"
    "  okikaeru /B TARGET       \x83o\x83"
    "b\x83N\x83"
    "A\x83"
    "b\x83v OKIKAERU.ORG \x82\xF0 TARGET "
    "\x82\xC9\x83R\x83s\x81[\x82\xB5\x82\xC4\x96\xDF\x82\xB7\n"
    "                           copy the backup OKIKAERU.ORG back over TARGET\n"
    "  okikaeru --help | -h | /?   \x82\xB1\x82\xCC\x90\xE0\x96\xBE / this "
    "text\n"
    "  okikaeru --version          \x94\xC5 / the version\n"
    "\n"
    "\x91g\x83t\x83@\x83"
    "C\x83\x8B: Shift JIS\x81"
    "A\x89\xFC\x8Ds\x82\xCD CR LF\x81"
    "B\x8C\x9F\x8D\xF5\x95\xB6\x8E\x9A\x97\xF1\x82\xC6\x92u\x8A\xB7\x8C\xE3\x82"
    "\xCC\x95\xB6\x8E\x9A\x97\xF1\x82\xF0 1 "
    "\x8Ds\x82\xB8\x82\xC2\x8C\xF0\x8C\xDD\n"
    "  \x82\xC9\x8F\x91\x82\xAB\x81"
    "A\x8D\xC5\x8C\xE3\x82\xC9\x8B\xF3\x8Ds\x82\xF0 2 \x8Ds\x81"
    "B\n"
    "Pair file: Shift JIS with CR LF line ends; a search text and its "
    "replacement\n"
    "  on lines of their own, pair after pair, ended by two empty lines.\n"
    "\n"
    "\x8F\x91\x82\xAB\x8D\x9E\x82\xDE\x83t\x83@\x83"
    "C\x83\x8B (\x83J\x83\x8C\x83\x93\x83g\x83"
    "f\x83"
    "B\x83\x8C\x83N\x83g\x83\x8A) / Files written (current directory):\n"
    "  OKIKAERU.ORG  "
    "\x8F\x91\x82\xAB\x8A\xB7\x82\xA6\x82\xE9\x91O\x82\xCC\x91\xCE\x8F\xDB\x83t"
    "\x83@\x83"
    "C\x83\x8B (1 \x90\xA2\x91\xE3) / the target as it was\n"
    "  OKIKAERU.PRS  \x93\xFC\x97\xCD\x82\xB5\x82\xBD\x91g / the pairs typed "
    "in\n"
    "  OKIKAERU.$$$  \x8F\x91\x82\xAB\x8A\xB7\x82\xA6\x92\x86\x82\xCC\x83"
    "e\x83L\x83X\x83g\x81"
    "A\x8E\xB8\x94s\x82\xCC\x82\xC6\x82\xAB\x82\xC9\x8E"
    "c\x82\xE9 / the new text while\n"
    "                it is made, left behind by a failure\n"
    "\n"
    "\x8FI\x97\xB9\x83X\x83"
    "e\x81[\x83^\x83X: 0\x81"
    "A\x83G\x83\x89\x81["
    "\x82\xCC\x82\xC6\x82\xAB\x82\xCD\x82\xBB\x82\xCC\x94\xD4\x8D\x86 (53 "
    "\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1"
    "\x81"
    "c)\n"
    "Exit status: 0, or the number of the error that ended the run (53 file "
    "not\n"
    "  found, 76 directory not found, 61 disk full, ...)\n"
    "\n"
    "\x8F\xDA\x82\xB5\x82\xAD\x82\xCD / More: man okikaeru\n";

}  // namespace utility

#endif  // UTILITY_USAGE_H_
