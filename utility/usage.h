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
// オプション (どこに置いてもよい) / Options (anywhere among the words):
//   --dry-run       何も変えず、差分 (unified diff) と組ごとの置換数を表示
//                   change nothing: print a unified diff of the target and
//                   what each pair would replace (exit 1 when something would
//                   change, 0 when nothing would)
//   --verbose       置換の後に組ごとの置換数を表示
//                   after a rewrite, print what each pair replaced
//   --any-encoding  Shift JIS らしくないファイルも受け付ける
//                   take a pair file or target that looks like another
//                   encoding (UTF-8, EUC-JP) all the same
//   --              これ以降の語はオプションではない / no option after this
//
// / か - で始まる語はスイッチ。パスは \ で区切る: 'sub\doc.txt'
// A word that begins with / or - is a switch: write paths with backslashes.
// 1 回に 1 ファイル / One file per run:
//   for f in *.txt; do okikaeru /Fpairs "$f"; done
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
// 終了ステータス: 0、--dry-run で変更があるとき 1、受け付けないコマンド行や
//   ファイルは 2、エラーのときはその番号 (53 ファイルが見つかりません…)
// Exit status: 0; 1 when --dry-run finds something to change; 2 for a command
//   line or a file refused; else the number of the error that ended the run
//   (53 file not found, 76 directory not found, 61 disk full, ...)
//
// 詳しくは / More: man okikaeru
// clang-format on

namespace utility {

// clang-format off
inline constexpr char kUsage[] =
    "okikaeru: Shift JIS \x83"
    "e\x83L\x83X\x83g\x83t\x83@\x83"
    "C\x83\x8B\x82\xCC\x8C\x9F\x8D\xF5\x81"
    "E\x92u\x8A\xB7 / Shift JIS search and replace\n"
    "\n"
    "\x8Eg\x82\xA2\x95\xFB Usage:\n"
    "  okikaeru TARGET          \x91g\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x92u\x8A\xB7\x82\xB5\x81"
    "A\x91g\x82\xCD OKIKAERU.PRS \x82\xC9\x95\xDB\x91\xB6\n"
    "                           type the pairs in, save them to OKIKAERU.PRS and\n"
    "                           rewrite TARGET\n"
    "  okikaeru /FPAIRS TARGET  \x83t\x83@\x83"
    "C\x83\x8B PAIRS \x82\xCC\x91g\x82\xC5\x92u\x8A\xB7 (/F \x82\xBE\x82\xAF\x82\xC8\x82\xE7 OKIKAERU.PRS)\n"
    "                           take the pairs from the file PAIRS (/F alone:\n"
    "                           OKIKAERU.PRS)\n"
    "  okikaeru /B TARGET       \x83o\x83"
    "b\x83N\x83"
    "A\x83"
    "b\x83v OKIKAERU.ORG \x82\xF0 TARGET \x82\xC9\x83R\x83s\x81[\x82\xB5\x82\xC4\x96\xDF\x82\xB7\n"
    "                           copy the backup OKIKAERU.ORG back over TARGET\n"
    "  okikaeru --help | -h | /?   \x82\xB1\x82\xCC\x90\xE0\x96\xBE / this text\n"
    "  okikaeru --version          \x94\xC5 / the version\n"
    "\n"
    "\x83I\x83v\x83V\x83\x87\x83\x93 (\x82\xC7\x82\xB1\x82\xC9\x92u\x82\xA2\x82\xC4\x82\xE0\x82\xE6\x82\xA2) / Options (anywhere among the words):\n"
    "  --dry-run       \x89\xBD\x82\xE0\x95\xCF\x82\xA6\x82\xB8\x81"
    "A\x8D\xB7\x95\xAA (unified diff) \x82\xC6\x91g\x82\xB2\x82\xC6\x82\xCC\x92u\x8A\xB7\x90\x94\x82\xF0\x95\\\x8E\xA6\n"
    "                  change nothing: print a unified diff of the target and\n"
    "                  what each pair would replace (exit 1 when something would\n"
    "                  change, 0 when nothing would)\n"
    "  --verbose       \x92u\x8A\xB7\x82\xCC\x8C\xE3\x82\xC9\x91g\x82\xB2\x82\xC6\x82\xCC\x92u\x8A\xB7\x90\x94\x82\xF0\x95\\\x8E\xA6\n"
    "                  after a rewrite, print what each pair replaced\n"
    "  --any-encoding  Shift JIS \x82\xE7\x82\xB5\x82\xAD\x82\xC8\x82\xA2\x83t\x83@\x83"
    "C\x83\x8B\x82\xE0\x8E\xF3\x82\xAF\x95t\x82\xAF\x82\xE9\n"
    "                  take a pair file or target that looks like another\n"
    "                  encoding (UTF-8, EUC-JP) all the same\n"
    "  --              \x82\xB1\x82\xEA\x88\xC8\x8D~\x82\xCC\x8C\xEA\x82\xCD\x83I\x83v\x83V\x83\x87\x83\x93\x82\xC5\x82\xCD\x82\xC8\x82\xA2 / no option after this\n"
    "\n"
    "/ \x82\xA9 - \x82\xC5\x8En\x82\xDC\x82\xE9\x8C\xEA\x82\xCD\x83X\x83"
    "C\x83"
    "b\x83`\x81"
    "B\x83p\x83X\x82\xCD \\ \x82\xC5\x8B\xE6\x90\xD8\x82\xE9: 'sub\\doc.txt'\n"
    "A word that begins with / or - is a switch: write paths with backslashes.\n"
    "1 \x89\xF1\x82\xC9 1 \x83t\x83@\x83"
    "C\x83\x8B / One file per run:\n"
    "  for f in *.txt; do okikaeru /Fpairs \"$f\"; done\n"
    "\n"
    "\x91g\x83t\x83@\x83"
    "C\x83\x8B: Shift JIS\x81"
    "A\x89\xFC\x8Ds\x82\xCD CR LF\x81"
    "B\x8C\x9F\x8D\xF5\x95\xB6\x8E\x9A\x97\xF1\x82\xC6\x92u\x8A\xB7\x8C\xE3\x82\xCC\x95\xB6\x8E\x9A\x97\xF1\x82\xF0 1 \x8Ds\x82\xB8\x82\xC2\x8C\xF0\x8C\xDD\n"
    "  \x82\xC9\x8F\x91\x82\xAB\x81"
    "A\x8D\xC5\x8C\xE3\x82\xC9\x8B\xF3\x8Ds\x82\xF0 2 \x8Ds\x81"
    "B\n"
    "Pair file: Shift JIS with CR LF line ends; a search text and its replacement\n"
    "  on lines of their own, pair after pair, ended by two empty lines.\n"
    "\n"
    "\x8F\x91\x82\xAB\x8D\x9E\x82\xDE\x83t\x83@\x83"
    "C\x83\x8B (\x83J\x83\x8C\x83\x93\x83g\x83"
    "f\x83"
    "B\x83\x8C\x83N\x83g\x83\x8A) / Files written (current directory):\n"
    "  OKIKAERU.ORG  \x8F\x91\x82\xAB\x8A\xB7\x82\xA6\x82\xE9\x91O\x82\xCC\x91\xCE\x8F\xDB\x83t\x83@\x83"
    "C\x83\x8B (1 \x90\xA2\x91\xE3) / the target as it was\n"
    "  OKIKAERU.PRS  \x93\xFC\x97\xCD\x82\xB5\x82\xBD\x91g / the pairs typed in\n"
    "  OKIKAERU.$$$  \x8F\x91\x82\xAB\x8A\xB7\x82\xA6\x92\x86\x82\xCC\x83"
    "e\x83L\x83X\x83g\x81"
    "A\x8E\xB8\x94s\x82\xCC\x82\xC6\x82\xAB\x82\xC9\x8E"
    "c\x82\xE9 / the new text while\n"
    "                it is made, left behind by a failure\n"
    "\n"
    "\x8FI\x97\xB9\x83X\x83"
    "e\x81[\x83^\x83X: 0\x81"
    "A--dry-run \x82\xC5\x95\xCF\x8DX\x82\xAA\x82\xA0\x82\xE9\x82\xC6\x82\xAB 1\x81"
    "A\x8E\xF3\x82\xAF\x95t\x82\xAF\x82\xC8\x82\xA2\x83R\x83}\x83\x93\x83h\x8Ds\x82\xE2\n"
    "  \x83t\x83@\x83"
    "C\x83\x8B\x82\xCD 2\x81"
    "A\x83G\x83\x89\x81[\x82\xCC\x82\xC6\x82\xAB\x82\xCD\x82\xBB\x82\xCC\x94\xD4\x8D\x86 (53 \x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
    "c)\n"
    "Exit status: 0; 1 when --dry-run finds something to change; 2 for a command\n"
    "  line or a file refused; else the number of the error that ended the run\n"
    "  (53 file not found, 76 directory not found, 61 disk full, ...)\n"
    "\n"
    "\x8F\xDA\x82\xB5\x82\xAD\x82\xCD / More: man okikaeru\n";
// clang-format on

}  // namespace utility

#endif  // UTILITY_USAGE_H_
