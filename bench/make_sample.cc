// make_sample OUTDIR [MEGABYTES [SEED]]
//
// Writes a Shift JIS sample text for whole-run benchmarks, and the pair sets
// that go with it:
//   sample.txt    MEGABYTES (default 200) of Japanese prose mixed with ASCII
//                 words, numbers and half-width katakana; CR LF line ends
//   pairs1.prs    one pair; pairs20.prs twenty pairs (Shift JIS pair files);
//                 pairschain.prs twenty pairs, each replacement the next
//                 pair's search text, all of them frequent;
//                 pairswordchain.prs the same of words, not characters
//   pairsnone.prs one pair whose search text the sample never holds, so
//                 that a run of it costs the reading and writing alone
//   pairsbigram1000.prs, pairsbigram16383.prs
//                 that many kanji bigrams, each put in brackets: the
//                 bigrams of the sample's words first, then others drawn at
//                 random; written without the two closing empty lines, so
//                 that the second holds as many pairs as a file may
//   pairsN.sed    the same pairs as a GNU sed script (fixed strings, BRE)
//   pairsN.pl     the same pairs as a perl -p program (fixed strings)
// The output depends only on MEGABYTES and SEED.

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// clang-format off
// Vocabulary, written as UTF-8 here and converted to CP932 at start-up. Some
// words carry a second byte of 0x5C (表, ソ, 能, 十, 申, 予, 構) or 0x5B (ー), the
// bytes that trip up tools which read Shift JIS as ASCII.
const char* const kNouns[] = {
    "文字", "文字列", "漢字", "日本語", "文章", "原稿", "表示", "画面", "機能",
    "構造", "予定", "申請", "会議", "資料", "報告", "結果", "問題", "方法",
    "時間", "場合", "今日", "明日", "昨年", "来月", "東京", "大阪", "京都",
    "北海道", "九州", "会社", "学校", "先生", "学生", "社員", "部長", "課長",
    "担当者", "利用者", "作者", "読者", "名前", "住所", "電話", "番号", "記号",
    "数字", "計算", "記録", "変更", "置換", "検索", "保存", "削除", "追加",
    "修正", "確認", "設定", "環境", "条件", "範囲", "対象", "内容", "項目",
    "一覧", "目次", "見出し", "段落", "行末", "改行", "空白", "全角", "半角",
    "辞書", "単語", "意味", "説明", "注意", "警告", "理由", "目的", "手順",
    "作業", "仕事", "自分", "相手", "友達", "家族", "子供", "天気", "季節",
    "春", "夏", "秋", "冬", "朝", "夜", "駅", "電車", "道路", "建物", "部屋",
    "机", "本", "新聞", "雑誌", "手紙", "写真", "音楽", "映画", "料理", "お茶",
    "水", "山", "川", "海", "空", "花", "木", "気持ち", "言葉", "世界", "社会",
    "経済", "政治", "歴史", "文化", "技術", "科学", "研究", "開発", "製品",
    "価格", "費用", "予算", "売上", "顧客", "市場", "十分", "半分", "全体",
    "一部", "以上", "以下", "前回", "次回", "最後", "最初", "途中", "原因",
};
const char* const kKatakana[] = {
    "ファイル", "データ", "システム", "プログラム", "ソフト", "ソフトウェア",
    "ハードディスク", "フロッピー", "ディスク", "ドライブ", "ディレクトリ",
    "キーボード", "ディスプレイ", "プリンタ", "メモリ", "エラー", "メッセージ",
    "コマンド", "オプション", "パソコン", "ワープロ", "エディタ", "テキスト",
    "フォント", "カーソル", "スペース", "タブ", "コード", "バージョン",
    "マニュアル", "ユーザー", "サービス", "ネットワーク", "サーバー",
    "メール", "ホームページ", "インターネット", "コンピュータ", "テスト",
    "サンプル", "リスト", "メニュー", "ボタン", "ウィンドウ", "アイコン",
    "コピー", "バックアップ", "パスワード", "セキュリティ", "ソース",
};
const char* const kHalfWidth[] = {
    "ﾃﾞｰﾀ", "ﾌｧｲﾙ", "ｼｽﾃﾑ", "ﾌﾟﾛｸﾞﾗﾑ", "ｺﾏﾝﾄﾞ", "ｴﾗｰ", "ﾒﾓﾘ", "ｷｰ",
    "ﾃｷｽﾄ", "ﾌﾛｯﾋﾟｰ", "ﾄﾞﾗｲﾌﾞ", "ｶﾅ", "ﾊﾝｶｸ", "ｿﾌﾄ", "ｵﾌﾟｼｮﾝ", "ﾃｽﾄ",
    "ｻﾝﾌﾟﾙ", "ﾒﾆｭｰ", "ﾘｽﾄ", "ｺﾋﾟｰ",
};
const char* const kAscii[] = {
    "the", "file", "files", "version", "Linux", "MS-DOS", "PC-98", "data",
    "OK", "error", "config", "text", "line", "word", "search", "replace",
    "backup", "copy", "disk", "drive", "A:", "B:", "C:", "AUTOEXEC.BAT",
    "CONFIG.SYS", "README.TXT", "EDLIN", "DIR", "COPY", "TYPE", "BASIC",
    "Shift_JIS", "JIS", "EUC", "ASCII", "CPU", "RAM", "ROM", "I/O", "BIOS",
    "printer", "screen", "mode", "option", "program", "system", "user",
    "input", "output", "of", "and", "for", "with", "is", "to", "in", "on",
};
const char* const kParticles[] = {
    "は", "が", "を", "に", "で", "と", "の", "も", "から", "まで", "へ", "より",
    "には", "では", "とは", "について", "によって", "として",
};
const char* const kModifiers[] = {
    "新しい", "古い", "大きな", "小さな", "長い", "短い", "正しい", "便利な",
    "簡単な", "複雑な", "重要な", "特別な", "すべての", "ほとんどの", "この",
    "その", "あの", "どの", "同じ", "別の", "非常に", "すぐに", "必ず",
    "もう一度", "まだ", "少し", "たくさんの", "きちんと", "ゆっくり", "とても",
};
const char* const kPredicates[] = {
    "します", "しました", "です", "でした", "である", "であった", "できます",
    "できません", "なります", "なりました", "あります", "ありません", "います",
    "いました", "された", "されている", "しなければならない", "してください",
    "と思います", "かもしれない", "でしょう", "ではない", "を行う",
    "が必要です", "に注意する", "を確認した", "が表示される", "を保存する",
    "を変更した", "が起きた",
};
const char* const kCounters[] = {
    "年", "月", "日", "時", "分", "個", "行", "文字", "バイト", "回", "人",
    "件", "枚", "円", "ページ", "%",
};
const char* const kJoiners[] = {
    "、", "、", "、", "。そして、", "。しかし、", "。また、", "。なお、",
};
const char* const kEnders[] = {"。", "。", "。", "。", "！", "？"};

// Pairs: search, replacement. No comma, double quote or outer blank, which
// the pair file's field rules would take for structure.
const char* const kPairs1[][2] = {{"文字", "もじ"}};
const char* const kPairs20[][2] = {
    {"です", "である"},                 // very frequent
    {"、", "，"},                        // every clause
    {"ファイル", "書類"},
    {"Linux", "GNU/Linux"},
    {"表示", "ひょうじ"},               // second byte 0x5C
    {"ﾃﾞｰﾀ", "データ"},                 // half-width to full-width
    {"東京", "トウキョウ"},
    {"the", "THE"},
    {"ソフト", "ｿﾌﾄ"},                  // second byte 0x5C, shortens
    {"存在しない語句", "なし"},         // never matches
    {"ZZZZ", "Y"},                       // never matches
    {"version", "ver."},
    {"設定", "セッティング"},
    {"ー", "－"},                        // second byte 0x5B, frequent
    {"PC-98", "PC-9801"},
    {"∀∃", "x"},                         // never matches
    {"ます。", "まする。"},
    {"ｱｲｳｴｵ", "あいうえお"},            // never matches
    {"十分", "じゅうぶん"},
    {"C:", "A:"},
};
// Particles and kana everywhere in the text: each pair makes what the next
// one looks for, so no two can be applied in one reading.
const char* const kPairsChain[][2] = {
    {"の", "が"}, {"が", "を"}, {"を", "に"}, {"に", "で"}, {"で", "と"},
    {"と", "も"}, {"も", "は"}, {"は", "へ"}, {"へ", "や"}, {"や", "か"},
    {"か", "な"}, {"な", "だ"}, {"だ", "ね"}, {"ね", "よ"}, {"よ", "さ"},
    {"さ", "し"}, {"し", "す"}, {"す", "て"}, {"て", "る"}, {"る", "ル"},
};
// Twenty pairs of words, each replacement the next pair's search text, so
// that each pair begins a reading of its own and the later ones are read
// as one group.
const char* const kPairsWordChain[][2] = {
    {"です", "でした"}, {"でした", "だった"}, {"だった", "である"},
    {"である", "であるな"}, {"であるな", "ですな"}, {"ですな", "でしょう"},
    {"でしょう", "だろう"}, {"だろう", "だろうね"}, {"だろうね", "でしょうね"},
    {"でしょうね", "ですね"}, {"ですね", "ですよ"}, {"ですよ", "だよ"},
    {"だよ", "だぜ"}, {"だぜ", "ですぜ"}, {"ですぜ", "でございます"},
    {"でございます", "でござる"}, {"でござる", "でござるよ"},
    {"でござるよ", "であろう"}, {"であろう", "であろうか"},
    {"であろうか", "であろうかな"},
};
// clang-format on

using Words = std::vector<std::string>;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "make_sample: %s\n", what.c_str());
  std::exit(1);
}

std::string ToCp932(iconv_t cd, std::string_view utf8) {
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* dst = out.data();
  size_t room = out.size();
  if (iconv(cd, &in, &in_left, &dst, &room) == static_cast<size_t>(-1) ||
      iconv(cd, nullptr, nullptr, &dst, &room) == static_cast<size_t>(-1)) {
    Fail("no CP932 form for \"" + std::string(utf8) + "\"");
  }
  out.resize(dst - out.data());
  return out;
}

template <size_t N>
Words Convert(iconv_t cd, const char* const (&words)[N]) {
  Words out;
  for (const char* word : words) {
    out.push_back(ToCp932(cd, word));
  }
  return out;
}

template <size_t N>
std::vector<std::pair<std::string, std::string>> Convert(
    iconv_t cd, const char* const (&pairs)[N][2]) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& pair : pairs) {
    out.emplace_back(ToCp932(cd, pair[0]), ToCp932(cd, pair[1]));
  }
  return out;
}

// splitmix64: the same stream on every platform and library.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int Below(int n) {
    return static_cast<int>(Next() % static_cast<uint64_t>(n));
  }
  bool Chance(int percent) { return Below(100) < percent; }
  const std::string& Pick(const Words& words) {
    return words[Below(static_cast<int>(words.size()))];
  }

 private:
  uint64_t state_;
};

struct Vocabulary {
  Words nouns, katakana, half_width, ascii, particles, modifiers, predicates,
      counters, joiners, enders;
  std::string open_quote, close_quote, open_paren, close_paren, dot, no;
};

class ProseWriter {
 public:
  ProseWriter(const Vocabulary& v, Random& random) : v_(v), random_(random) {}

  // Appends whole tokens of running text to `out` (never a split character).
  void Sentence(std::vector<std::string>& out) {
    if (random_.Chance(4)) {
      AsciiSentence(out);
      return;
    }
    int clauses = 1 + random_.Below(3);
    for (int c = 0; c < clauses; ++c) {
      if (random_.Chance(20)) {
        out.push_back(random_.Pick(v_.modifiers));
      }
      int phrases = 1 + random_.Below(3);
      for (int p = 0; p < phrases; ++p) {
        NounPhrase(out);
        out.push_back(random_.Pick(v_.particles));
      }
      NounPhrase(out);
      out.push_back(random_.Pick(v_.predicates));
      out.push_back(c + 1 < clauses ? random_.Pick(v_.joiners)
                                    : random_.Pick(v_.enders));
    }
  }

 private:
  void Noun(std::vector<std::string>& out) {
    int kind = random_.Below(100);
    if (kind < 55) {
      out.push_back(random_.Pick(v_.nouns));
    } else if (kind < 75) {
      out.push_back(random_.Pick(v_.katakana));
    } else if (kind < 85) {
      // ASCII inside Japanese text, with or without spaces around it.
      bool spaced = random_.Chance(50);
      out.push_back((spaced ? " " : "") + random_.Pick(v_.ascii) +
                    (spaced ? " " : ""));
    } else if (kind < 95) {
      out.push_back(Number() + random_.Pick(v_.counters));
    } else {
      out.push_back(random_.Pick(v_.half_width));
    }
  }

  void NounPhrase(std::vector<std::string>& out) {
    if (random_.Chance(6)) {
      out.push_back(v_.open_quote);
      Noun(out);
      out.push_back(v_.close_quote);
    } else if (random_.Chance(4)) {
      Noun(out);
      out.push_back(v_.open_paren);
      out.push_back(random_.Pick(v_.ascii));
      out.push_back(v_.close_paren);
    } else {
      Noun(out);
      if (random_.Chance(25)) {
        out.push_back(random_.Chance(80) ? v_.no : v_.dot);
        Noun(out);
      }
    }
  }

  std::string Number() {
    int kind = random_.Below(10);
    if (kind < 5) {
      return std::to_string(1 + random_.Below(31));
    }
    if (kind < 7) {
      return std::to_string(1980 + random_.Below(50));
    }
    if (kind < 9) {
      return std::to_string(random_.Below(100000));
    }
    return std::to_string(random_.Below(100)) + "." +
           std::to_string(random_.Below(100));
  }

  // A log-like line: ASCII words, numbers and a file name.
  void AsciiSentence(std::vector<std::string>& out) {
    int words = 3 + random_.Below(8);
    for (int w = 0; w < words; ++w) {
      out.push_back((w == 0 ? "" : " ") +
                    (random_.Chance(20) ? std::to_string(random_.Below(65536))
                                        : random_.Pick(v_.ascii)));
    }
    out.push_back(random_.Chance(50) ? ". " : " ");
  }

  const Vocabulary& v_;
  Random& random_;
};

class Output {
 public:
  explicit Output(const std::filesystem::path& path)
      : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) {
      Fail("cannot create " + path_.string());
    }
  }
  void Write(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
      Fail("cannot write " + path_.string());
    }
  }
  void Close() {
    if (std::fclose(file_) != 0) {
      Fail("cannot write " + path_.string());
    }
  }

 private:
  std::filesystem::path path_;
  std::FILE* file_;
};

uint64_t WriteSample(const std::filesystem::path& path, uint64_t target_bytes,
                     const Vocabulary& v, Random& random) {
  Output out(path);
  ProseWriter prose(v, random);
  std::string buffer;
  std::string line;
  std::vector<std::string> tokens;
  size_t next = 0;
  uint64_t written = 0;
  while (written + buffer.size() < target_bytes) {
    // Mostly 20 to 120 bytes, like wrapped prose; some long paragraphs kept
    // on one line; a few empty lines between paragraphs.
    int kind = random.Below(100);
    size_t length = 0;
    if (kind >= 4) {
      length = kind < 88 ? 20 + random.Below(101) : 120 + random.Below(400);
    }
    line.clear();
    while (line.size() < length) {
      if (next == tokens.size()) {
        tokens.clear();
        next = 0;
        prose.Sentence(tokens);
      }
      line += tokens[next++];
    }
    buffer += line;
    buffer += "\r\n";
    if (buffer.size() >= (1 << 20)) {
      out.Write(buffer);
      written += buffer.size();
      buffer.clear();
    }
  }
  out.Write(buffer);
  written += buffer.size();
  out.Close();
  return written;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The two closing empty lines are read as one more pair, which a file of
// as many pairs as allowed has no room for.
void WritePairFile(const std::filesystem::path& path, const Pairs& pairs,
                   bool closing_lines = true) {
  Output out(path);
  for (const auto& [search, replacement] : pairs) {
    out.Write(search + "\r\n" + replacement + "\r\n");
  }
  if (closing_lines) {
    out.Write("\r\n\r\n");
  }
  out.Close();
}

// GNU sed in the C locale sees one character per byte, so escaping byte by
// byte is right even for a second byte of 0x5C or 0x5B.
std::string SedPattern(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '.' || c == '[' || c == '*' || c == '^' || c == '$' ||
        c == '/') {
      out += '\\';
    }
    out += c;
  }
  return out;
}

std::string SedReplacement(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '&' || c == '/') {
      out += '\\';
    }
    out += c;
  }
  return out;
}

void WriteSedScript(const std::filesystem::path& path, const Pairs& pairs) {
  Output out(path);
  for (const auto& [search, replacement] : pairs) {
    out.Write("s/" + SedPattern(search) + "/" + SedReplacement(replacement) +
              "/g\n");
  }
  out.Close();
}

// A perl double-quoted string with every byte but letters and digits as \xHH,
// so no byte can be read as interpolation or an escape.
std::string PerlString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= 'a' && byte <= 'z')) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out + "\"";
}

void WritePerlScript(const std::filesystem::path& path, const Pairs& pairs) {
  Output out(path);
  std::string searches;
  std::string replacements;
  for (const auto& [search, replacement] : pairs) {
    searches += (searches.empty() ? "" : ", ") + PerlString(search);
    replacements +=
        (replacements.empty() ? "" : ", ") + PerlString(replacement);
  }
  out.Write("BEGIN { @s = (" + searches + "); @r = (" + replacements +
            "); }\n");
  for (size_t i = 0; i < pairs.size(); ++i) {
    std::string n = std::to_string(i);
    out.Write("s/\\Q$s[" + n + "]\\E/$r[" + n + "]/g;\n");
  }
  out.Close();
}

void WritePairSet(const std::filesystem::path& dir, const std::string& name,
                  const Pairs& pairs, bool closing_lines = true) {
  WritePairFile(dir / (name + ".prs"), pairs, closing_lines);
  WriteSedScript(dir / (name + ".sed"), pairs);
  WritePerlScript(dir / (name + ".pl"), pairs);
}

// The kanji of the first level, 889F to 9872, in Shift JIS.
Words FirstLevelKanji() {
  Words kanji;
  for (unsigned lead = 0x88; lead <= 0x98; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      const unsigned code = lead << 8 | trail;
      if (trail != 0x7F && code >= 0x889F && code <= 0x9872) {
        kanji.push_back({static_cast<char>(lead), static_cast<char>(trail)});
      }
    }
  }
  return kanji;
}

// `count` distinct bigrams of first-level kanji, each to itself in
// brackets: those of `words` first, in order, then drawn at random.
Pairs BigramPairs(const Words& words, std::size_t count, Random& random) {
  const Words kanji = FirstLevelKanji();
  auto is_kanji = [](const std::string& word, std::size_t at) {
    const unsigned code = static_cast<unsigned char>(word[at]) << 8 |
                          static_cast<unsigned char>(word[at + 1]);
    return code >= 0x889F && code <= 0x9872;
  };
  std::vector<std::string> bigrams;
  std::set<std::string> seen;
  for (const std::string& word : words) {
    for (std::size_t at = 0; at + 4 <= word.size(); at += 2) {
      if (static_cast<unsigned char>(word[at]) < 0x81) {
        break;  // not a double-byte word
      }
      const std::string bigram = word.substr(at, 4);
      if (is_kanji(word, at) && is_kanji(word, at + 2) &&
          seen.insert(bigram).second && bigrams.size() < count) {
        bigrams.push_back(bigram);
      }
    }
  }
  while (bigrams.size() < count) {
    const std::string bigram =
        kanji[random.Below(static_cast<int>(kanji.size()))] +
        kanji[random.Below(static_cast<int>(kanji.size()))];
    if (seen.insert(bigram).second) {
      bigrams.push_back(bigram);
    }
  }
  Pairs pairs;
  for (const std::string& bigram : bigrams) {
    pairs.emplace_back(bigram, "[" + bigram + "]");
  }
  return pairs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: make_sample OUTDIR [MEGABYTES [SEED]]\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  uint64_t megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 200;
  uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1998;
  if (megabytes == 0) {
    Fail("MEGABYTES must be a positive number");
  }
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    Fail("cannot create " + dir.string() + ": " + error.message());
  }

  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    Fail("iconv has no UTF-8 to CP932 conversion");
  }
  Vocabulary v;
  v.nouns = Convert(cd, kNouns);
  v.katakana = Convert(cd, kKatakana);
  v.half_width = Convert(cd, kHalfWidth);
  v.ascii = Convert(cd, kAscii);
  v.particles = Convert(cd, kParticles);
  v.modifiers = Convert(cd, kModifiers);
  v.predicates = Convert(cd, kPredicates);
  v.counters = Convert(cd, kCounters);
  v.joiners = Convert(cd, kJoiners);
  v.enders = Convert(cd, kEnders);
  v.open_quote = ToCp932(cd, "「");
  v.close_quote = ToCp932(cd, "」");
  v.open_paren = ToCp932(cd, "（");
  v.close_paren = ToCp932(cd, "）");
  v.dot = ToCp932(cd, "・");
  v.no = ToCp932(cd, "の");
  Pairs pairs1 = Convert(cd, kPairs1);
  Pairs pairs20 = Convert(cd, kPairs20);
  Pairs pairs_chain = Convert(cd, kPairsChain);
  Pairs pairs_word_chain = Convert(cd, kPairsWordChain);
  iconv_close(cd);

  Random random(seed);
  uint64_t bytes = WriteSample(dir / "sample.txt", megabytes << 20, v, random);
  WritePairSet(dir, "pairs1", pairs1);
  WritePairSet(dir, "pairs20", pairs20);
  WritePairSet(dir, "pairschain", pairs_chain);
  WritePairSet(dir, "pairswordchain", pairs_word_chain);
  // No word of the sample has four capitals in a row.
  WritePairSet(dir, "pairsnone", {{"ZZZZ", "Y"}});
  // Drawn apart from the sample, which stays the same with or without them.
  Words words = v.nouns;
  words.insert(words.end(), v.modifiers.begin(), v.modifiers.end());
  words.insert(words.end(), v.predicates.begin(), v.predicates.end());
  Random pair_random(seed + 1);
  for (std::size_t count : {1000, 16383}) {
    WritePairSet(dir, "pairsbigram" + std::to_string(count),
                 BigramPairs(words, count, pair_random), false);
  }
  std::printf("%s: %llu bytes\n", (dir / "sample.txt").c_str(),
              static_cast<unsigned long long>(bytes));
  return 0;
}
