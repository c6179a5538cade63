#!/usr/bin/env python3
"""Checks of the text collector and the row converter on small trees in a temporary folder."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import collect_texts as ct  # noqa: E402
import rows_from_tsv as conv  # noqa: E402
import ts_rows  # noqa: E402
import mirror_scan  # noqa: E402


def read(path):
    with open(path, encoding='utf-8') as fh:
        return fh.read()


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as fh:
        fh.write(textwrap.dedent(text))
    return path


class CollectorTest(unittest.TestCase):
    def test_literals_decode_as_the_compiler_reads_them(self):
        cases = [
            (r'"plain"', 'plain'),
            (r'QStringLiteral("a\nb")', 'a\nb'),
            (r'QLatin1String("tab\there")', 'tab\there'),
            (r'QString::fromUtf8("\u03b3 total")', '\u03b3 total'),
            (r'QStringLiteral("one " "two")', 'one two'),
            (r'"quote \" and \\ slash"', 'quote " and \\ slash'),
            (r'"caf\xc3\xa9"', 'caf\u00e9'),
            (r'name', None),
            (r'"a" + b', None),
        ]
        for expr, want in cases:
            with self.subTest(expr=expr):
                self.assertEqual(ct.literal_value(expr), want)

    def test_data_is_told_from_words(self):
        for text in ['journal.db', 'prefs/language', 'https://example.com/x', 'i18nEnglish', 'last_price',
                     '#ff6b35', 'QUORVANE_LOCALE', '%1', '—', '12.5', 'EUR/USD',
                     'DELETE FROM trades WHERE id = ?', 'SELECT id FROM t', 'UPDATE t SET a = 1',
                     'INSERT OR REPLACE INTO t VALUES (?)', 'CREATE TABLE IF NOT EXISTS t (a)']:
            with self.subTest(text=text):
                self.assertTrue(ct.is_data(text))
        for text in ['Orders', 'NET P&L', 'Connect failed — %1', 'VWAP', 'Sign &out', 'DELETE CONNECTION',
                     'SELECT ALL', 'UPDATE AVAILABLE', 'CREATE ALERT']:
            with self.subTest(text=text):
                self.assertFalse(ct.is_data(text))

    def test_tree_scan_finds_calls_constants_tables_and_senses(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, 'ravoziv/x/Panel.cpp', r'''
                // tr_("in a comment") is not shown
                constexpr const char* kBadgeText = "PARTIAL TAPE";
                static const char* const kHeads[] = {"Time", "Event"};
                void f() {
                    label->setText(tr_("Orders"));
                    tr_(QStringLiteral("%1 MIN DELAYED")).arg(5);
                    tr_(kBadgeText);
                    tr_(kHeads[i]);
                    logFormatted(LogLevel::Info, "Never shown {}", 1);
                    trSense(QStringLiteral("NET"), QStringLiteral("NET P&L"));
                    setSensedText(w, QStringLiteral("High"), QStringLiteral("High importance"));
                    menu->addAction(QStringLiteral("&Refresh"));
                    m->setToolTip("Refresh the sheet");
                    auto* b = new QPushButton(QStringLiteral("Apply"), this);
                    s.setValue("prefs/key", 1);
                    m_alert = generalCheck(page, "prefAlertAudio", "Play sound on alert fire", "Beeps once");
                    m_cap = riskCap(page, "riskMaxOrder", "Largest single order. 0 = off.");
                    return failed(archiveSaid("Could not create %1 — %2").arg(part, err));
                    fail(archiveSaidCount("The archive contains %1 stray file.", "The archive contains %1 stray files.", n));
                    m_notice = LocaleText::fromEnglish("No filer matches this symbol.");
                    m_label = LocaleText::asGiven(QStringLiteral("a service's own words"));
                    addWordChoice(m_side, "Buy only", QStringLiteral("buy"));
                    box->addItem(QStringLiteral("AAPL"), 1);
                    setWordHeaders(m_table, {"Strike", "Premium"});
                    auto* cancel = style::makeBracketButton("Cancel", false);
                }
            ''')
            write(root, 'ravoziv/menus/Table.cpp', r'''
                constexpr MenuEntry kRows[] = {
                    {"&Watchlist", "Ctrl+W", "onWatch", G::Always, EntryNone, "Status tip", nullptr},
                };
            ''')
            write(root, 'ravoziv/voice/Lines.cpp', r'''
                QString line() { return tr_("Stop hit."); }
            ''')
            write(root, 'ravoziv/x/tests/PanelTest.cpp', r'''
                void t() { tr_("Only in a test"); }
            ''')
            found = ct.scan_tree(root)
            kinds = found.kind
            for text, kind in [('Orders', 'ui'), ('%1 MIN DELAYED', 'ui'), ('PARTIAL TAPE', 'ui'), ('Time', 'ui'),
                               ('Event', 'ui'), ('NET', 'ui'), ('NET P&L', 'sense'), ('High', 'ui'),
                               ('High importance', 'sense'), ('&Refresh', 'menu'), ('Refresh the sheet', 'ui'),
                               ('Apply', 'ui'), ('&Watchlist', 'menu'), ('Status tip', 'ui'),
                               ('Stop hit.', 'spoken'), ('Play sound on alert fire', 'ui'), ('Beeps once', 'ui'),
                               ('Largest single order. 0 = off.', 'ui'), ('Could not create %1 — %2', 'ui'),
                               ('The archive contains %1 stray files.', 'ui'),
                               ('No filer matches this symbol.', 'ui'), ('Buy only', 'ui'), ('Strike', 'ui'),
                               ('Premium', 'ui'), ('Cancel', 'ui')]:
                with self.subTest(text=text):
                    self.assertEqual(kinds.get(text), kind)
            for absent in ['in a comment', 'Never shown {}', 'Only in a test', 'prefs/key', 'Ctrl+W', 'onWatch',
                           'prefAlertAudio', 'riskMaxOrder', "a service's own words", 'buy', 'AAPL']:
                with self.subTest(absent=absent):
                    self.assertNotIn(absent, kinds)
            # The archive's sentences keep their English twin for the log; the count is a count.
            self.assertEqual(found.counts.get('The archive contains %1 stray files.'),
                             'The archive contains %1 stray file.')

    def test_tables_whose_texts_are_translated_where_shown_are_listed(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, 'ravoziv/tools/Chooser.cpp', r"""
                struct WcMarket {
                    const char* key;
                    const char* label;
                    const char* sub;
                    QStringList first;
                };
                const std::array<WcMarket, 2>& markets() {
                    static const std::array<WcMarket, 2> rows = {{
                        {"futures", "FUTURES", "index, metals, energy", {"ES", "NQ"}},
                        {"crypto", "CRYPTO", "perpetuals and spot", {"BTC"}},
                    }};
                    return rows;
                }
                struct Unshown { const char* key; const char* note; };
                constexpr Unshown kKeys[] = {{"prefs/a", "kept for the log"}};
                void paint() { p.drawText(r, 0, tr_(QLatin1String(markets()[i].sub))); }
            """)
            kinds = ct.scan_tree(root).kind
            for text in ['index, metals, energy', 'perpetuals and spot']:
                with self.subTest(text=text):
                    self.assertEqual(kinds.get(text), 'ui')
            for absent in ['FUTURES', 'futures', 'kept for the log', 'ES']:
                with self.subTest(absent=absent):
                    self.assertNotIn(absent, kinds)

    def test_tables_read_in_other_files_are_listed_as_they_are_shown_or_spoken(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, 'ravoziv/voice/VoiceLines.cpp', r"""
                struct Row { const char* id; const char* line; };
                const Row kDayArc[] = {{"PRE", "Pre-market's breathing. Cash opens soon."}};
            """)
            write(root, 'ravoziv/voice/SquawkVocabulary.cpp', r"""
                const SpokenSymbolName kSpokenSymbols[] = {{"ES", "the S and P"}, {"GC", "gold"}};
            """)
            write(root, 'ravoziv/core/WorkspacePresets.cpp', r"""
                constexpr WorkspacePresetDef kPresets[] = {
                    {"oil", "Oil & Energy", "macro", "Crude, products and the energy names"},
                };
            """)
            kinds = ct.scan_tree(root).kind
            # The menu shows a desk's "&" doubled; its tip as written.
            self.assertEqual(kinds.get('Oil && Energy'), 'ui')
            self.assertEqual(kinds.get('Crude, products and the energy names'), 'ui')
            self.assertNotIn('Oil & Energy', kinds)
            for text in ["Pre-market's breathing. Cash opens soon.", 'the S and P', 'gold']:
                with self.subTest(text=text):
                    self.assertEqual(kinds.get(text), 'spoken')
            for absent in ['PRE', 'ES', 'GC']:
                with self.subTest(absent=absent):
                    self.assertNotIn(absent, kinds)

    def test_painted_literals_and_status_words_are_listed_but_not_their_data(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, 'ravoziv/x/Paint.cpp', r'''
                void paint(QPainter& p, SkCanvas* c) {
                    p.drawText(r, Qt::AlignCenter, QStringLiteral("NO LIVE FEED"));
                    p.drawText(QPoint(4, 12),
                               QStringLiteral("Connect a data source"));
                    drawCachedText(c, "FOOTPRINT", 11, 20, font, paint);
                    c->drawString("A-POC", 2, 3, font, paint);
                    m_status = QStringLiteral("STALE");
                    status = ok ? QStringLiteral("LIVE") : QStringLiteral("NO DATA");
                    p.drawText(r, 0, QStringLiteral("z"));
                    p.drawText(r, 0, QStringLiteral("|z|"));
                    p.drawText(r, 0, QStringLiteral("24h"));
                    p.drawText(r, 0, QStringLiteral("-10%"));
                    p.drawText(r, 0, QString::asprintf("S=%.1f", spot));
                    p.drawText(r, 0, QStringLiteral("%+.2f"));
                    p.drawText(r, 0, QStringLiteral("\u2212\u03b3  \u00b7  +\u03b3"));
                    p.drawText(r, 0, QStringLiteral("D E S K T O P"));
                    p.drawText(r, 0, QStringLiteral("QUORVANE // WALL"));
                    p.drawText(r, 0, QStringLiteral("\u2014"));
                    row.status = QStringLiteral("kept by its own caller");
                    p.drawText(r, 0, QStringLiteral("%1 bars").arg(n));
                }
            ''')
            kinds = ct.scan_tree(root).kind
            for text in ['NO LIVE FEED', 'Connect a data source', 'FOOTPRINT', 'A-POC', 'STALE', 'LIVE', 'NO DATA']:
                with self.subTest(text=text):
                    self.assertEqual(kinds.get(text), 'ui')
            for absent in ['z', '|z|', '24h', '-10%', 'S=%.1f', '%+.2f', '\u2212\u03b3  \u00b7  +\u03b3',
                           'D E S K T O P', 'QUORVANE // WALL', '\u2014', 'kept by its own caller', '%1 bars']:
                with self.subTest(absent=absent):
                    self.assertNotIn(absent, kinds)

    def test_literals_handed_to_painters_that_look_them_up_are_listed_unless_told_final(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, 'ravoziv/x/Dense.cpp', r'''
                void paint(QPainter& p) {
                    dense::legendFooter(p, rect, QStringLiteral("cum \u0394 white \u00b7 close grey"),
                                        {{QStringLiteral("rising"), kLong}, {QStringLiteral("falling"), kShort}});
                    drawLegend(p, plot, QStringLiteral("momentum \u00b7 blue up / red down"));
                    dense::kvRow(p, row, s == 0 ? QStringLiteral("CALM \u00b7 state 0") : QStringLiteral("STRESSED"),
                                 value, colour);
                    dense::panelHeader(p, W, QStringLiteral("PERP FUNDING"), QStringLiteral("AWAITING"), colour);
                    dense::honestEmpty(p, rect, QStringLiteral("Awaiting FX data..."));
                    dense::sectionBanner(p, 10, y, w, QStringLiteral("RELATIVE STRENGTH"), 15);
                    dense::honestEmpty(p, rect, QStringLiteral("composed elsewhere"), true);
                    dense::legendFooter(p, rect, footer, {{tr_("strong"), kLong}}, true);
                    dense::statTile(p, tile, QStringLiteral("XLK"), value, colour, true);
                }
            ''')
            kinds = ct.scan_tree(root).kind
            for text in ['cum \u0394 white \u00b7 close grey', 'rising', 'falling', 'momentum \u00b7 blue up / red down',
                         'CALM \u00b7 state 0', 'STRESSED', 'PERP FUNDING', 'AWAITING', 'Awaiting FX data...',
                         'RELATIVE STRENGTH', 'strong']:
                with self.subTest(text=text):
                    self.assertEqual(kinds.get(text), 'ui')
            for absent in ['composed elsewhere', 'XLK']:
                with self.subTest(absent=absent):
                    self.assertNotIn(absent, kinds)

    def test_header_fields_and_legend_keys_kept_in_lists_are_listed_unless_told_final(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, 'ravoziv/x/Header.cpp', r'''
                void paint(QPainter& p) {
                    QList<dense::HeaderField> fields;
                    fields = {{QStringLiteral("EXCH"), m_exchange, QColor()},
                              {QStringLiteral("ADD"), QString::number(n), kLong},
                              {tr_("%1 LEGS").arg(n), QString(), QColor(), true},
                              {QStringLiteral("XLK 2.1%"), value, QColor(), true}};
                    fields << dense::HeaderField{QStringLiteral("ADX"), QString::number(adx, 'f', 1), colour};
                    const QList<dense::LegendKey> keys = {{QStringLiteral("clears"), kLong}};
                    const QStringList ids = {QStringLiteral("not.a.label"), QStringLiteral("other")};
                    dense::securityHeader(p, w, QStringLiteral("SECURITY MASTER"), sym, fields, status, colour);
                }
            ''')
            kinds = ct.scan_tree(root).kind
            for text in ["EXCH", "ADD", "ADX", "clears", "SECURITY MASTER"]:
                with self.subTest(text=text):
                    self.assertEqual(kinds.get(text), 'ui')
            for absent in ['XLK 2.1%', 'not.a.label', 'other']:
                with self.subTest(absent=absent):
                    self.assertNotIn(absent, kinds)

    def test_run_files_add_what_the_scan_cannot_see(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, 'ravoziv'))
            menu = write(root, 'run/menus.tsv', '# Quorvane desktop — strings shown in locale: fr\n'
                         '# english\tshown\tstatus\n# POISONED-KEY = the english column is not english\n'
                         '&File\t&Fichier\tok\t(menubar)\n'
                         'Open a chart\tOpen a chart\tUNTRANSLATED\t&Charts [tooltip]\n'
                         '파일\t파일\tPOISONED-KEY\t&File\n'
                         '# menu strings translated: 1  still english: 1\n')
            widgets = write(root, 'run/menus.tsv.widgets.tsv', '# Quorvane desktop — widget chrome in locale: fr\n'
                            '# shown\tkind\tstatus\nCompte\tlabel\tok\nBlotter\ttab\tNOT-IN-CATALOGUE\n')
            misses = write(root, 'run/misses.txt', 'Two\\nlines\nGold\n')
            found = ct.Found()
            for path in (menu, widgets, misses):
                ct.read_run_file(path, found)
            self.assertEqual(found.kind, {'&File': 'menu', 'Open a chart': 'ui', 'Blotter': 'ui',
                                          'Two\nlines': 'ui', 'Gold': 'ui'})

    def test_the_command_line_leaves_out_listed_texts_but_keeps_their_capitals(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, 'ravoziv/x/A.cpp', 'void f() { tr_("Orders"); tr_("ORDERS"); tr_("New\\nline"); }\n')
            listed = write(root, 'listed.tsv', 'Orders\n')
            out = os.path.join(root, 'out.tsv')
            subprocess.run([sys.executable, os.path.join(HERE, 'collect_texts.py'), '--root', root, '--not-in',
                            listed, '-o', out], check=True)
            with open(out, encoding='utf-8') as fh:
                self.assertEqual(fh.read(), 'ORDERS\nNew\\nline\n')


def quiet(fn, *args):
    import contextlib
    import io
    with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
        return fn(*args)


class ConverterTest(unittest.TestCase):
    def test_rows_that_break_placeholders_mnemonics_or_separators_are_refused(self):
        cases = [
            ('%1 bars', '%1 Balken', None),
            ('%1 of %2', '%2 von %1', None),
            ('%1 of %2', '%1 von', 'placeholders differ'),
            ('&File', '&Datei', None),
            ('&File', 'Datei', 'mnemonic count differs'),
            ('Save && Exit', 'Speichern && Beenden', None),
            ('P&&L', 'GuV', None),
            ('A · B', 'A · B', None),
            ('A · B', 'A B', 'separator count differs'),
            ('one\ntwo', 'eins zwei', 'line-break count differs'),
            ('5 bars', '٥ bars', 'non-ASCII digits'),
            ('Orders', '', 'empty translation'),
            ('Orders', 'Or\tders', 'tab count differs'),
            ('Copy\tCtrl+C', 'Kopieren\tCtrl+C', None),
        ]
        for en, tr, why in cases:
            with self.subTest(en=en, tr=tr):
                self.assertEqual(conv.refusal(en, tr), why)

    def test_c_strings_escape_what_the_compiler_would_misread(self):
        self.assertEqual(conv.c_string('a"b\\c\nd\te'), '"a\\"b\\\\c\\nd\\te"')
        self.assertEqual(ct.literal_value(conv.c_string('x\ny "q" \\ é')), 'x\ny "q" \\ é')

    def test_merge_keeps_existing_rows_splits_files_and_lists_them(self):
        with tempfile.TemporaryDirectory() as root:
            core = os.path.join(root, 'ravoziv', 'core')
            write(root, 'ravoziv/core/TranslationRows_de.cpp', r'''
                #include "core/TranslationTables.h"
                namespace quorvane {
                namespace rows_de {
                constexpr TranslationRow kSpoken[] = {
                    {"%1 through %2.", "de", "%1 durch %2."},
                };
                constexpr TranslationRow kUi[] = {
                    {"Group rows", "de", "Zeilen gruppieren"},
                };
                } // namespace rows_de
                const TranslationRowSource kTranslationRows_de{rows_de::kSpoken, rows_de::kUi, {}};
                }
            ''')
            write(root, 'ravoziv/menus/M.cpp', 'void f() { menu->addAction("Sign &out"); }\n')
            lines = ['Group rows\tGruppieren', 'Sign &out\tAb&melden', 'Broken %1\tKaputt', 'VWAP\tVWAP']
            lines += ['Text %d\tText-%d' % (i, i) for i in range(1500)]
            tsv = write(root, 'in/de.tsv', '\n'.join(lines) + '\n')
            senses = write(root, 'senses.tsv', '# comment\nNET P&L\tde\tNETTO\nNET P&L\tfr\tNET\n')
            quiet(conv.main, [tsv, '--root', root, '--senses', senses])

            rows = conv.existing_rows(core, 'de')
            ui = dict(rows['ui'])
            self.assertEqual(ui['Group rows'], 'Zeilen gruppieren')  # the existing row wins
            self.assertEqual(dict(rows['menu']), {'Sign &out': 'Ab&melden'})
            self.assertEqual(dict(rows['spoken']), {'%1 through %2.': '%1 durch %2.'})
            self.assertNotIn('Broken %1', ui)
            self.assertEqual(ui['VWAP'], 'VWAP')
            self.assertEqual(ui['NET P&L'], 'NETTO')
            self.assertEqual(ui['Text 1499'], 'Text-1499')
            self.assertEqual(dict(conv.existing_rows(core, 'fr')['ui']), {'NET P&L': 'NET'})

            files = conv.row_files(core, 'de')
            self.assertEqual([os.path.basename(f) for f in files],
                             ['TranslationRows_de.cpp', 'TranslationRows_de_2.cpp'])
            for f in files:
                with open(f, encoding='utf-8') as fh:
                    self.assertLessEqual(len(fh.read().splitlines()), conv.MAX_LINES)
            with open(os.path.join(core, 'TranslationRowIndex.cpp'), encoding='utf-8') as fh:
                index = fh.read()
            for obj in ['kTranslationRows_es', 'kTranslationRows_de', 'kTranslationRows_de_2',
                        'kTranslationRows_vitals']:
                self.assertIn('&%s,' % obj, index)

            # Running again over the same files changes nothing.
            before = {f: read(f) for f in files}
            quiet(conv.main, [tsv, '--root', root, '--senses', senses])
            self.assertEqual({f: read(f) for f in conv.row_files(core, 'de')}, before)

            # A later text lands in the last file; the files before it are left as they are.
            more = write(root, 'in2/de.tsv', 'Later text\tSpäterer Text\n&Later\t&Später\n')
            quiet(conv.main, [more, '--root', root, '--senses', senses])
            after = conv.row_files(core, 'de')
            self.assertEqual(read(after[0]), before[files[0]])
            self.assertIn('{"Later text", "de", "Späterer Text"},', read(after[-1]))
            self.assertIn('{"&Later", "de", "&Später"},', read(after[-1]))


LCONVERT = next((p for p in ('/usr/lib/qt6/bin/lconvert', '/usr/bin/lconvert') if os.path.exists(p)), None)


def generated(out, name):
    return read(os.path.join(out, name))


class MirrorScanTest(unittest.TestCase):
    """The English and Arabic places of one panel compared: a run is (left, top, width, height)."""

    @staticmethod
    def panel(*runs, width=400):
        return (width, 300, [(l, t, w, h, 'quorvane::P', text) for l, t, w, h, text in runs])

    def test_a_panel_reads_as_mirrored_only_where_its_title_and_first_cells_moved_to_the_right(self):
        en = self.panel((9, 4, 80, 14, 'TITLE'), (340, 4, 50, 14, 'LIVE'),
                        (10, 40, 40, 13, 'ES'), (120, 40, 60, 13, '6144.25'),
                        (10, 60, 40, 13, 'NQ'), (120, 60, 60, 13, '21400.75'))
        cases = [
            ('mirrored whole', self.panel((311, 4, 80, 14, 'عنوان'), (10, 4, 50, 14, 'مباشر'),
                                          (350, 40, 40, 13, 'ES'), (220, 40, 60, 13, '6144.25'),
                                          (350, 60, 40, 13, 'NQ'), (220, 60, 60, 13, '21400.75')),
             ('mirrors', 'ok', 2, 2)),
            ('title only', self.panel((311, 4, 80, 14, 'عنوان'), (10, 4, 50, 14, 'مباشر'),
                                      (10, 40, 40, 13, 'ES'), (120, 40, 60, 13, '6144.25'),
                                      (10, 60, 40, 13, 'NQ'), (120, 60, 60, 13, '21400.75')),
             ('left', 'ok', 0, 2)),
            ('one row kept, as a chart axis is', self.panel((311, 4, 80, 14, 'عنوان'),
                                                            (350, 40, 40, 13, 'ES'), (220, 40, 60, 13, '6144.25'),
                                                            (10, 60, 40, 13, 'NQ'), (120, 60, 60, 13, '21400.75')),
             ('partly', 'ok', 1, 2)),
            ('title kept at the left', self.panel((9, 4, 80, 14, 'عنوان'),
                                                  (350, 40, 40, 13, 'ES'), (220, 40, 60, 13, '6144.25'),
                                                  (350, 60, 40, 13, 'NQ'), (220, 60, 60, 13, '21400.75')),
             ('left', 'left', 2, 2)),
            ('no Arabic report', None, ('noreport', '-', 0, 0)),
        ]
        for name, ar, verdict in cases:
            with self.subTest(name):
                self.assertEqual(mirror_scan.compare(en, ar), verdict)
        self.assertEqual(mirror_scan.compare(self.panel((10, 200, 30, 10, '2021')), self.panel()),
                         ('none', '-', 0, 0), 'a lone axis label is nothing to compare')

    def test_a_chart_is_read_against_its_plot_and_its_axis_runs_are_left_where_every_desk_has_them(self):
        axis, en_plot, ar_plot = ('axis', None), ('plot', (13, 91, 612, 395)), ('plot', (251, 91, 612, 395))

        def chart(*runs):
            return (900, 520, [(l, t, w, h, 'quorvane::F', text, where) for l, t, w, h, text, where in runs])

        # The reading line at the top, the chart's key at its plot's left edge, and the time axis
        # sharing its height with the table's footer at the panel's right.
        en = chart((9, 3, 160, 15, 'BIZ LOAN', mirror_scan.PANEL), (858, 5, 33, 13, '1 DEC', mirror_scan.PANEL),
                   (10, 31, 48, 19, '6.37%', mirror_scan.PANEL), (820, 32, 70, 15, '+0.03 MoM', mirror_scan.PANEL),
                   (10, 69, 80, 12, '3M AVG 6.33%', mirror_scan.PANEL), (100, 69, 60, 12, '6.29–6.73', mirror_scan.PANEL),
                   (33, 94, 45, 10, 'Headline', en_plot), (100, 94, 50, 10, 'Compare 1', en_plot),
                   (15, 491, 43, 10, 'Jan 2022', axis), (576, 491, 43, 10, 'Dec 2026', axis),
                   (665, 491, 141, 12, 'showing 26 of 60 prints', mirror_scan.PANEL))
        header_and_reading = [(730, 3, 160, 15, 'شطب', mirror_scan.PANEL), (10, 5, 33, 13, '1', mirror_scan.PANEL),
                              (842, 31, 48, 19, '6.37%', mirror_scan.PANEL),
                              (10, 32, 150, 15, '+0.03', mirror_scan.PANEL)]
        stats_from_the_right = [(790, 69, 100, 12, 'متوسط 3 أشهر', mirror_scan.PANEL),
                                (720, 69, 60, 12, '6.29–6.73', mirror_scan.PANEL)]
        # The scale stands at the plot's right in either language: the key's end is 20 px from the
        # plot's right edge, 43 px from the panel's.
        key_from_the_plots_right = [(798, 94, 45, 10, 'الرئيسي', ar_plot), (720, 94, 50, 10, 'مقارنة 1', ar_plot)]
        axis_in_place = [(252, 491, 43, 10, 'يناير 2022', axis), (797, 491, 43, 10, 'ديسمبر 2026', axis),
                         (127, 491, 108, 12, 'عرض 26 من 60 قراءة', mirror_scan.PANEL)]
        cases = [
            ("key from the plot's right, axis in place",
             chart(*header_and_reading, *stats_from_the_right, *key_from_the_plots_right, *axis_in_place),
             ('mirrors', 'ok', 3, 3)),
            ("key kept at the plot's left",
             chart(*header_and_reading, *stats_from_the_right, (271, 94, 45, 10, 'الرئيسي', ar_plot),
                   (338, 94, 50, 10, 'مقارنة 1', ar_plot), *axis_in_place), ('partly', 'ok', 2, 3)),
            ("key at the panel's right edge, over the scale",
             chart(*header_and_reading, *stats_from_the_right, (822, 94, 45, 10, 'الرئيسي', ar_plot),
                   (744, 94, 50, 10, 'مقارنة 1', ar_plot), *axis_in_place), ('partly', 'ok', 2, 3)),
            ('statistics kept at the left',
             chart(*header_and_reading, (10, 69, 100, 12, 'متوسط 3 أشهر', mirror_scan.PANEL),
                   (120, 69, 60, 12, '6.29–6.73', mirror_scan.PANEL), *key_from_the_plots_right, *axis_in_place),
             ('partly', 'ok', 2, 3)),
        ]
        for name, ar, verdict in cases:
            with self.subTest(name):
                self.assertEqual(mirror_scan.compare(en, ar), verdict)
                self.assertEqual(len(mirror_scan.kept_rows(en, ar)), verdict[3] - verdict[2])
        without_places = chart(*header_and_reading, *stats_from_the_right, *key_from_the_plots_right, *axis_in_place)
        self.assertEqual(mirror_scan.kept_rows((900, 520, [r[:6] for r in en[2]]),
                                               (900, 520, [r[:6] for r in without_places[2]])),
                         ['y 99 x 33: Headline | Compare 1',
                          'y 496 x 15: Jan 2022 | Dec 2026 | showing 26 of 60 prints'],
                         'without places every run is read against the panel, as reports before them were')

    def test_a_line_across_the_width_mirrors_only_where_its_first_figure_moved_to_the_right(self):
        # A table row from edge to edge ends at the right edge whether or not it turned: its first
        # cell painted alike in both languages (a ticker, a figure) tells, read with the runs it
        # touches as one piece.
        en = self.panel((10, 40, 30, 13, 'AAPL'), (150, 40, 40, 13, '-1.052'), (330, 40, 60, 13, 'hedge'),
                        (10, 60, 8, 13, 'Σ'), (18, 60, 100, 13, 'V 8727'), (200, 60, 60, 13, '80 bars'))
        cases = [
            ('turned', self.panel((360, 40, 30, 13, 'AAPL'), (210, 40, 40, 13, '-1.052'), (10, 40, 60, 13, 'تحوط'),
                                  (282, 60, 8, 13, 'Σ'), (290, 60, 100, 13, 'V 8727'), (140, 60, 60, 13, 'شمعة 80')),
             ('mirrors', '-', 2, 2)),
            ('kept left to right, ending at the right edge all the same',
             self.panel((10, 40, 30, 13, 'AAPL'), (150, 40, 40, 13, '-1.052'), (330, 40, 60, 13, 'تحوط'),
                        (282, 60, 8, 13, 'Σ'), (290, 60, 100, 13, 'V 8727'), (140, 60, 60, 13, 'شمعة 80')),
             ('partly', '-', 1, 2)),
            ("first cells translated: the line's end tells",
             self.panel((350, 40, 40, 13, 'أبل'), (210, 40, 40, 13, '-1.052'), (10, 40, 60, 13, 'تحوط'),
                        (282, 60, 8, 13, 'Σ'), (290, 60, 100, 13, 'V 8727'), (140, 60, 60, 13, 'شمعة 80')),
             ('mirrors', '-', 2, 2)),
        ]
        for name, ar, verdict in cases:
            with self.subTest(name):
                self.assertEqual(mirror_scan.compare(en, ar), verdict)

    def test_the_places_report_is_read_with_texts_that_hold_tabs_turned_to_blanks(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = write(tmp, 'p.places', '# size 900 520\n9\t3\t80\t15\tquorvane::W\tDAILY  BRIEFING\n'
                                          '1\t2\t3\t4\tquorvane::W\t \n')
            self.assertEqual(mirror_scan.read_places(path),
                             (900, 520, [(9, 3, 80, 15, 'quorvane::W', 'DAILY  BRIEFING', ('panel', None))]))
            self.assertIsNone(mirror_scan.read_places(os.path.join(tmp, 'missing.places')))

    def test_each_run_of_the_report_says_what_it_is_laid_against(self):
        cases = [
            ('panel', '9\t3\t80\t15\tquorvane::W\tpanel\tDAILY  BRIEFING',
             (9, 3, 80, 15, 'quorvane::W', 'DAILY  BRIEFING', ('panel', None))),
            ('axis', '15\t491\t43\t10\tquorvane::W\taxis\tJan 2022',
             (15, 491, 43, 10, 'quorvane::W', 'Jan 2022', ('axis', None))),
            ('plot', '33\t94\t40\t13\tquorvane::W\tplot 13 91 612 395\tHeadline',
             (33, 94, 40, 13, 'quorvane::W', 'Headline', ('plot', (13, 91, 612, 395)))),
            ('a text that reads like a place', '8\t506\t30\t13\tquorvane::W\tpanel\taxis',
             (8, 506, 30, 13, 'quorvane::W', 'axis', ('panel', None))),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            for name, line, run in cases:
                with self.subTest(name):
                    path = write(tmp, name + '.places', '# size 900 520\n' + line + '\n')
                    self.assertEqual(mirror_scan.read_places(path), (900, 520, [run]))


class TsRowsTest(unittest.TestCase):
    """The .ts files as the translators' source: corrections overwrite, states decide what is
    compiled, the generated rows are what the table builder reads."""

    def tree(self, root):
        write(root, 'ravoziv/x/Panel.cpp', r"""
            void f() {
                tr_("Orders");
                trSense(QStringLiteral("Stop"), QStringLiteral("Stop order type"));
                menu->addAction("&Refresh");
            }
        """)
        return os.path.join(root, 'ts')

    def run_tool(self, root, ts_dir, *args):
        return quiet(ts_rows.main, ['--root', root, '--ts-dir', ts_dir] + list(args))

    def test_old_rows_are_absorbed_overwriting_and_generate_back_as_rows(self):
        with tempfile.TemporaryDirectory() as root:
            ts_dir = self.tree(root)
            # A first absorb, then a branch's corrected rows overwrite what the .ts holds.
            write(root, 'old1/TranslationRows_fr.cpp', r"""
                constexpr TranslationRow kUi[] = {
                    {"Orders", "fr", "Commandes"},
                    {"Stop order type", "fr", "Arrêter"},
                };
            """)
            write(root, 'old2/TranslationRows_fr_2.cpp', r"""
                constexpr TranslationRow kSpoken[] = { {"%1 through %2.", "fr", "%1 traverse %2."} };
                constexpr TranslationRow kUi[] = {
                    {"Stop order type", "fr", "Stop"},
                    {"Broken %1", "fr", "Cassé"},
                };
                constexpr TranslationRow kMenu[] = { {"&Refresh", "fr", "&Actualiser"} };
            """)
            write(root, 'old2/TranslationRows_panels.cpp', r"""
                constexpr PanelTitleRow kSetA[] = { {"Vol Cone", "Cono de volatilidad", "波动率锥", nullptr} };
            """)
            write(root, 'old2/TranslationRows_onboarding.cpp', r"""
                constexpr TranslationPair kEs[] = { {"STEP %1 OF %2", "PASO %1 DE %2"} };
            """)
            self.assertEqual(self.run_tool(root, ts_dir, 'absorb', '--from-rows', os.path.join(root, 'old1')), 0)
            # The refused row is named and the run says so; the good rows are still taken.
            self.assertEqual(self.run_tool(root, ts_dir, 'absorb', '--from-rows', os.path.join(root, 'old2')), 1)
            fr = ts_rows.read_ts(ts_rows.ts_path(ts_dir, 'fr'), 'fr')
            sense = fr.find(ts_rows.SENSES, 'Stop', 'Stop order type')
            self.assertIsNotNone(sense, 'a sense key lands in Senses with its word as source')
            self.assertEqual(sense.translation, 'Stop')
            self.assertIsNone(fr.find(ts_rows.UI, 'Broken %1'))
            self.assertEqual(fr.find(ts_rows.MENUS, '&Refresh').translation, '&Actualiser')

            out = os.path.join(root, 'out')
            self.assertEqual(self.run_tool(root, ts_dir, 'generate', '--out', out), 0)
            rows = generated(out, 'TranslationRows_fr.cpp')
            self.assertIn('{"Stop order type", "fr", "Stop"},', rows)
            self.assertNotIn('Arrêter', rows)
            self.assertIn('{"%1 through %2.", "fr", "%1 traverse %2."},', rows)
            self.assertIn('{"Vol Cone", "Cono de volatilidad", "波动率锥", nullptr},',
                          generated(out, 'TranslationRows_panels.cpp'))
            self.assertIn('{"STEP %1 OF %2", "PASO %1 DE %2"},', generated(out, 'TranslationRows_onboarding.cpp'))
            self.assertIn('&kTranslationRows_ar,', generated(out, 'TranslationRowIndex.cpp'))
            # Nothing changed: nothing is rewritten, so the build recompiles nothing.
            stamp = os.path.getmtime(os.path.join(out, 'TranslationRows_fr.cpp'))
            self.run_tool(root, ts_dir, 'generate', '--out', out)
            self.assertEqual(os.path.getmtime(os.path.join(out, 'TranslationRows_fr.cpp')), stamp)

    def test_a_branch_brings_only_its_own_rows_against_the_base(self):
        with tempfile.TemporaryDirectory() as root:
            ts_dir = self.tree(root)
            base = write(root, 'base/TranslationRows_de.cpp', r"""
                constexpr TranslationRow kUi[] = {
                    {"Cancel", "de", "Stornieren"},
                    {"Orders", "de", "Orders"},
                };
            """)
            self.run_tool(root, ts_dir, 'absorb', '--from-rows', os.path.dirname(base))
            fix = write(root, 'fix.tsv', 'Cancel\tde\tAbbrechen\n')
            self.run_tool(root, ts_dir, 'add', '--tsv', fix)
            # The branch kept the old Cancel, changed Orders and added a row.
            branch = write(root, 'branch/TranslationRows_de.cpp', r"""
                constexpr TranslationRow kUi[] = {
                    {"Cancel", "de", "Stornieren"},
                    {"Orders", "de", "Aufträge"},
                    {"Fills", "de", "Ausführungen"},
                };
            """)
            self.run_tool(root, ts_dir, 'absorb', '--from-rows', os.path.dirname(branch),
                          '--base', os.path.dirname(base))
            de = ts_rows.read_ts(ts_rows.ts_path(ts_dir, 'de'), 'de')
            self.assertEqual(de.find(ts_rows.UI, 'Cancel').translation, 'Abbrechen')
            self.assertEqual(de.find(ts_rows.UI, 'Orders').translation, 'Aufträge')
            self.assertEqual(de.find(ts_rows.UI, 'Fills').translation, 'Ausführungen')

    def test_message_states_decide_what_is_compiled(self):
        with tempfile.TemporaryDirectory() as root:
            ts_dir = os.path.join(root, 'ts')
            write(root, 'ts/ravoziv_ar.ts', """\
                <?xml version="1.0" encoding="utf-8"?>
                <!DOCTYPE TS>
                <TS version="2.1" language="ar" sourcelanguage="en">
                <context>
                    <name>Interface</name>
                    <message><source>Finished</source><translation>منتهٍ</translation></message>
                    <message><source>Waiting</source><translation type="unfinished"></translation></message>
                    <message><source>Drafted</source><translation type="unfinished">مسودة</translation></message>
                    <message><source>Gone from the code</source><translation type="vanished">زال</translation></message>
                    <message><source>Retired</source><translation type="obsolete">متقاعد</translation></message>
                    <message><source>Bad %1</source><translation>سيئ</translation></message>
                </context>
                <context>
                    <name>Plurals</name>
                    <message numerus="yes">
                        <source>%1 trades</source>
                        <comment>one trade</comment>
                        <translation>
                            <numerusform>لا صفقات</numerusform>
                            <numerusform>صفقة واحدة</numerusform>
                            <numerusform>صفقتان</numerusform>
                            <numerusform>%1 صفقات</numerusform>
                            <numerusform>%1 صفقةً</numerusform>
                            <numerusform>%1 صفقة</numerusform>
                        </translation>
                    </message>
                </context>
                </TS>
            """)
            out = os.path.join(root, 'out')
            self.assertEqual(quiet(ts_rows.main, ['--root', root, '--ts-dir', ts_dir, 'generate', '--out', out]), 1)
            rows = generated(out, 'TranslationRows_ar.cpp')
            for text, compiled in [('Finished', True), ('Waiting', False), ('Drafted', True),
                                   ('Gone from the code', True), ('Retired', False), ('Bad %1', False)]:
                with self.subTest(text=text):
                    self.assertEqual('{"%s", "ar",' % text in rows, compiled)
            # Each form lands where the count lookup asks for its category.
            for key, form in [('%1 trades|plural:zero', 'لا صفقات'), ('one trade', 'صفقة واحدة'),
                              ('%1 trades|plural:two', 'صفقتان'), ('%1 trades|plural:few', '%1 صفقات'),
                              ('%1 trades|plural:many', '%1 صفقةً'), ('%1 trades', '%1 صفقة')]:
                with self.subTest(key=key):
                    self.assertIn('{"%s", "ar", "%s"},' % (key, form), rows)

    def test_a_translator_list_adds_and_corrects_rows_with_their_senses(self):
        with tempfile.TemporaryDirectory() as root:
            ts_dir = self.tree(root)
            first = write(root, 'a.tsv', 'Orders\tde\tAufträge\nCancel\tde\tStornieren\n')
            fix = write(root, 'b.tsv', '# corrections\nCancel\tde\tAbbrechen\n'
                        'Cancel\tde\tStornieren\tCancel an order\n&Refresh\tde\t&Aktualisieren\n'
                        'Stop\tde\tStopp\tStop order type\nOrders\txx\tnope\n'
                        '# Analysts\tde\tAnzahl Analysten\n')
            self.assertEqual(self.run_tool(root, ts_dir, 'add', '--tsv', first), 0)
            self.assertEqual(self.run_tool(root, ts_dir, 'add', '--tsv', fix), 1)  # the unknown locale
            de = ts_rows.read_ts(ts_rows.ts_path(ts_dir, 'de'), 'de')
            self.assertEqual(de.find(ts_rows.UI, 'Cancel').translation, 'Abbrechen')
            self.assertEqual(de.find(ts_rows.SENSES, 'Cancel', 'Cancel an order').translation, 'Stornieren')
            self.assertEqual(de.find(ts_rows.MENUS, '&Refresh').translation, '&Aktualisieren')
            # A row whose English starts with "#" is a row, not a comment.
            self.assertEqual(de.find(ts_rows.UI, '# Analysts').translation, 'Anzahl Analysten')
            text = read(ts_rows.ts_path(ts_dir, 'de'))
            self.assertIn('<source>Cancel</source>\n        <comment>Cancel an order</comment>', text)
            # A line the voice says from a table of its own, put among the spoken lines.
            said = write(root, 'c.tsv', 'Cash is open. Here we go.\tde\tDer Kassahandel ist eröffnet. Los geht\'s.\n')
            self.assertEqual(self.run_tool(root, ts_dir, 'add', '--tsv', said, '--kind', 'spoken'), 0)
            de = ts_rows.read_ts(ts_rows.ts_path(ts_dir, 'de'), 'de')
            self.assertIsNotNone(de.find(ts_rows.SPOKEN, 'Cash is open. Here we go.'))

    def test_update_shows_the_gaps_and_marks_lost_texts(self):
        with tempfile.TemporaryDirectory() as root:
            ts_dir = self.tree(root)
            tsv = write(root, 'a.tsv', 'Orders\tja\t注文\nOld text\tja\t古い\n')
            self.run_tool(root, ts_dir, 'add', '--tsv', tsv)
            self.run_tool(root, ts_dir, 'update')
            ja = ts_rows.read_ts(ts_rows.ts_path(ts_dir, 'ja'), 'ja')
            self.assertIsNone(ja.find(ts_rows.UI, 'Orders').type)
            self.assertEqual(ja.find(ts_rows.UI, 'Old text').type, 'vanished')
            self.assertEqual(ja.find(ts_rows.MENUS, '&Refresh').type, 'unfinished')
            self.assertEqual(ja.find(ts_rows.SENSES, 'Stop', 'Stop order type').type, 'unfinished')
            # A text that comes back is live again.
            write(root, 'ravoziv/x/More.cpp', 'void g() { tr_("Old text"); }\n')
            self.run_tool(root, ts_dir, 'update')
            ja = ts_rows.read_ts(ts_rows.ts_path(ts_dir, 'ja'), 'ja')
            self.assertIsNone(ja.find(ts_rows.UI, 'Old text').type)

    def test_a_text_that_comes_back_loses_its_vanished_mark_when_it_is_given_a_row(self):
        with tempfile.TemporaryDirectory() as root:
            ts_dir = self.tree(root)
            said = write(root, 'said.tsv', 'Say again?\tde\tWie bitte?\nSay yes to %1.\tde\tSag „yes“ zu %1.\n')
            self.run_tool(root, ts_dir, 'add', '--kind', 'spoken', '--tsv', said)
            self.run_tool(root, ts_dir, 'update')  # the lines are spoken from a table the scan cannot see
            de = ts_rows.read_ts(ts_rows.ts_path(ts_dir, 'de'), 'de')
            self.assertEqual(de.find(ts_rows.SPOKEN, 'Say again?').type, 'vanished')
            # Both come back through the lookup; a correction of one is taken as a list.
            write(root, 'ravoziv/x/Toast.cpp', 'void g() { tr_("Say again?"); tr_("Say yes to %1."); }\n')
            files = ts_rows.load_all(ts_dir)
            self.assertEqual([f for c, f in ts_rows.file_faults(files, ct.scan_tree(root)) if c == 'de'],
                             ['Spoken "Say again?" is marked vanished, yet the sources show it',
                              'Spoken "Say yes to %1." is marked vanished, yet the sources show it'])
            fix = write(root, 'fix.tsv', 'Say again?\tde\tNoch mal?\n')
            self.assertEqual(self.run_tool(root, ts_dir, 'add', '--tsv', fix), 0)
            de = ts_rows.read_ts(ts_rows.ts_path(ts_dir, 'de'), 'de')
            self.assertEqual(de.find(ts_rows.SPOKEN, 'Say again?').translation, 'Noch mal?')
            for text in ('Say again?', 'Say yes to %1.'):
                with self.subTest(text=text):
                    self.assertIsNone(de.find(ts_rows.SPOKEN, text).type)
            self.assertEqual(ts_rows.file_faults(ts_rows.load_all(ts_dir), ct.scan_tree(root)), [])

    def test_the_files_check_names_twins_open_forms_and_marks_the_sources_contradict(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, 'ravoziv/x/Panel.cpp', 'void f() { tr_("Orders"); tr_("Cancel"); }\n')
            ts_dir = os.path.join(root, 'ts')
            write(root, 'ts/ravoziv_de.ts', """\
                <?xml version="1.0" encoding="utf-8"?>
                <!DOCTYPE TS>
                <TS version="2.1" language="de" sourcelanguage="en">
                <context>
                    <name>Interface</name>
                    <message><source>Orders</source><translation>Aufträge</translation></message>
                    <message><source>Orders</source><translation>Orders</translation></message>
                    <message><source>Cancel</source><translation type="vanished">Abbrechen</translation></message>
                    <message><source>Gone</source><translation type="vanished">Weg</translation></message>
                </context>
                <context>
                    <name>Plurals</name>
                    <message numerus="yes">
                        <source>%1 crash reports</source>
                        <translation><numerusform></numerusform><numerusform>%1 Absturzberichte</numerusform></translation>
                    </message>
                    <message numerus="yes">
                        <source>%1 hours</source>
                        <comment>%1 hour</comment>
                        <translation type="unfinished"><numerusform></numerusform><numerusform>%1 Stunden</numerusform></translation>
                    </message>
                    <message numerus="yes">
                        <source>%1 fills</source>
                        <translation type="vanished"><numerusform>%1 Ausführung</numerusform></translation>
                    </message>
                    <message numerus="yes">
                        <source>%1 lots</source>
                        <comment>%1 lot</comment>
                        <translation><numerusform>%1 Kontrakt</numerusform><numerusform>%1 Kontrakte</numerusform></translation>
                    </message>
                </context>
                </TS>
            """)
            faults = ts_rows.file_faults(ts_rows.load_all(ts_dir), ct.scan_tree(root))
            self.assertEqual(faults, [
                ('de', 'Interface "Orders" is in the file twice'),
                ('de', 'Interface "Cancel" is marked vanished, yet the sources show it'),
                ('de', 'Plurals "%1 crash reports" has an empty form but is not unfinished'),
                ('de', 'Plurals "%1 fills" has an empty form but is not unfinished'),
            ])
            self.assertEqual(self.run_tool(root, ts_dir, 'files'), 1)
            # Lifting the marks the sources contradict leaves the rest as it was.
            self.assertEqual(ts_rows.revive(ts_rows.load_all(ts_dir), ct.scan_tree(root)), 1)

    def test_the_glossary_names_every_row_that_strays_from_its_word(self):
        with tempfile.TemporaryDirectory() as root:
            ts_dir = self.tree(root)
            tsv = write(root, 'a.tsv', '\n'.join([
                'Stop loss hit\tfr\tStop loss touché',
                'Move the stop-loss\tfr\tDéplacer le stop-loss',
                'Set a Stop-Loss\tfr\tPlacer un seuil de perte',  # off the glossary
                'Data as of %1\tar\tالبيانات حتى %1',  # "until", not "as of"
                'Data as of %1\tja\t%1 時点のデータ',
                'No as-of stamp\tar\tلا طابع زمني',  # the noun is another term
                'Stop\tfr\tArrêter\tStop order type',
            ]) + '\n')
            self.run_tool(root, ts_dir, 'add', '--tsv', tsv)
            glossary = write(root, 'glossary.tsv', '# term, locale, word\nstop-loss\tfr\tstop loss|stop-loss\n'
                             'as of\tar\tكما في\nas of\tja\t時点\nstop order\tfr\tstop\n')
            faults = ts_rows.glossary_faults(ts_rows.load_all(ts_dir), ts_rows.read_glossary(glossary))
            self.assertEqual(sorted((code, en) for code, en, _, _ in faults),
                             [('ar', 'Data as of %1'), ('fr', 'Set a Stop-Loss'), ('fr', 'Stop order type')])
            self.assertEqual(self.run_tool(root, ts_dir, 'check', '--glossary', glossary), 1)

    def test_a_palette_title_without_a_row_fails_the_coverage(self):
        with tempfile.TemporaryDirectory() as root:
            ts_dir = os.path.join(root, 'ts')
            write(root, 'ravoziv/shell/commands/Commands.cpp', r"""
                constexpr ActionCommandRow kRows[] = {
                    {"trade.flatten", "Trade: Flatten symbol (focused ladder)", "Trade", "", run, 0},
                    {"view.clock", "View: Toggle Market Clock", "View", "", run, 0},
                };
            """)
            rows = ['Trade', 'View', 'Toggle %1', 'Market Clock']
            tsv = write(root, 'a.tsv', ''.join('%s\t%s\t%s-%s\n' % (en, code, code, en)
                                               for code in ts_rows.CODES for en in rows))
            self.run_tool(root, ts_dir, 'add', '--tsv', tsv)
            # The suffix would stay English, so the title needs its whole row; the toggle
            # title is put together from its parts, which have rows.
            gaps = ts_rows.coverage_gaps(ts_rows.load_all(ts_dir), ct.scan_tree(root))
            self.assertEqual(gaps, {code: ['Trade: Flatten symbol (focused ladder)'] for code in ts_rows.CODES})
            self.assertEqual(self.run_tool(root, ts_dir, 'coverage'), 1)
            whole = write(root, 'b.tsv', ''.join('Trade: Flatten symbol (focused ladder)\t%s\t%s: ok\n' % (code, code)
                                                 for code in ts_rows.CODES))
            self.run_tool(root, ts_dir, 'add', '--tsv', whole)
            self.assertEqual(self.run_tool(root, ts_dir, 'coverage'), 0)

    def test_a_text_with_a_row_painted_past_the_lookup_is_named_where_it_is_painted(self):
        with tempfile.TemporaryDirectory() as root:
            ts_dir = os.path.join(root, 'ts')
            write(root, 'ravoziv/x/Panel.cpp', r"""
                void paint(QPainter& p) {
                    p.drawText(r, 0, absorbing ? tr_("ABSORPTION") : QStringLiteral("ACTIVE"));
                    p.drawText(r, 0, QStringLiteral("was %1").arg(QStringLiteral("steady")));
                    p.drawText(r, 0, whenText(t, QStringLiteral("MMM d")));
                    p.drawText(r, 0, trSense(QStringLiteral("POS"), QStringLiteral("Position in day range")));
                    p.drawText(r, 0, QStringLiteral("kept"));
                    dense::legendFooter(p, r, note, {{QStringLiteral("fear"), kShort}, {tr_("calm"), kLong}}, true);
                    dense::legendFooter(p, r, QStringLiteral("soft"), {{QStringLiteral("soft"), kShort}});
                    fields << dense::HeaderField{QStringLiteral("STATE"), QStringLiteral("ACTIVE"), c};
                }
            """)
            rows = [('ACTIVE', 'ACTIF'), ('was %1', 'anciennement %1'), ('steady', 'stable'), ('MMM d', 'd MMM'),
                    ('Position in day range', 'POS'), ('kept', 'kept'), ('fear', 'peur'), ('soft', 'faible')]
            tsv = write(root, 'a.tsv', ''.join('%s\tfr\t%s\n' % row for row in rows))
            self.run_tool(root, ts_dir, 'add', '--tsv', tsv)
            faults = ts_rows.painted_faults(ts_rows.load_all(ts_dir), ct.painted_literals(root))
            # Either branch of a choice and a text composed into the painted one count; a text
            # handed to another call (a date helper, a sensed word), a row kept in English, a
            # legend whose texts are still looked up and a header's label do not.
            self.assertEqual([(line, text) for _, line, text, _, _ in faults],
                             [(3, 'ACTIVE'), (4, 'was %1'), (4, 'steady'), (8, 'fear'), (10, 'ACTIVE')])
            self.assertEqual(self.run_tool(root, ts_dir, 'painted'), 1)
            code = read(os.path.join(root, 'ravoziv/x/Panel.cpp'))
            for bare, looked_up in (('QStringLiteral("ACTIVE"));', 'tr_("ACTIVE"));'),
                                    ('QStringLiteral("was %1").arg(QStringLiteral("steady"))',
                                     'tr_("was %1").arg(tr_("steady"))'),
                                    ('{{QStringLiteral("fear")', '{{tr_("fear")'),
                                    ('QStringLiteral("ACTIVE"), c}', 'tr_("ACTIVE"), c}')):
                code = code.replace(bare, looked_up)
            write(root, 'ravoziv/x/Panel.cpp', code)
            self.assertEqual(self.run_tool(root, ts_dir, 'painted'), 0)

    def test_a_form_that_says_its_single_count_in_words_drops_only_that_placeholder(self):
        with tempfile.TemporaryDirectory() as root:
            ts_dir = self.tree(root)
            cases = [
                # english, locale, form, taken
                ('%1 lots|plural:two', 'ar', 'عقدان', True),  # the dual says the two
                ('%1 lots|plural:one', 'ar', 'عقد واحد', True),
                ('%1 lots|plural:zero', 'ar', 'لا عقود', True),
                ('%1 lots|plural:few', 'ar', 'عقود', False),  # 3-10: the number is needed
                ('%1 lots|plural:many', 'ar', 'عقدًا', False),
                ('%1 lots|plural:one', 'de', 'ein Kontrakt', True),
                ('%1 lots|plural:one', 'fr', 'un contrat', False),  # French "one" is 0 and 1
                ('%1 lots|plural:two', 'de', 'zwei', False),  # German has no such category
                # With a second placeholder the caller's arguments would shift: strict.
                ('%1 lots on %2|plural:two', 'ar', 'عقدان على %2', False),
                ('%1 lots on %2|plural:two', 'ar', '%1 عقدان على', False),
                ('%1 lots on %2|plural:two', 'ar', '%1 عقدان على %2', True),
                ('%1 lots on %2|plural:few', 'ar', '%1 عقود على %2', True),
                ('%1 lots|plural:two', 'ar', 'عقدان %2', False),  # a placeholder of its own
                ('%1 lots', 'ar', 'عقود', False),  # the plain plural row keeps its count
            ]
            for english, code, form, taken in cases:
                with self.subTest(english=english, code=code, form=form):
                    tsv = write(root, 'row.tsv', '%s\t%s\t%s\n' % (english, code, form))
                    self.assertEqual(self.run_tool(root, ts_dir, 'add', '--tsv', tsv), 0 if taken else 1)
                    ts = ts_rows.read_ts(ts_rows.ts_path(ts_dir, code), code)
                    row = ts.find(ts_rows.UI, english)
                    self.assertEqual(row is not None and row.translation == form, taken)
            # A numerus message is held to the same rule, form by form.
            refusals = ts_rows.Refusals()
            ok = ['%1 عقد', 'عقد واحد', 'عقدان', '%1 عقود', '%1 عقدًا', '%1 عقد']
            self.assertTrue(quiet(refusals.check, 'ar', '%1 lots', ok, 'ar'))
            self.assertFalse(quiet(refusals.check, 'ar', '%1 lots', ok[:3] + ['عقود'] + ok[4:], 'ar'))
            self.assertFalse(quiet(refusals.check, 'ar', '%1 lots on %2', ['%1 عقد على %2', 'عقد واحد على %2'], 'ar'))

    def test_a_text_with_a_count_needs_the_forms_of_every_language(self):
        with tempfile.TemporaryDirectory() as root:
            ts_dir = os.path.join(root, 'ts')
            write(root, 'ravoziv/x/Book.cpp', r"""
                void f(int n) { label->setText(trCountArg("%1 lot", "%1 lots", n)); }
            """)
            plain = write(root, 'a.tsv', ''.join('%s\t%s\t%s %s\n' % (en, code, code, en)
                                                 for code in ts_rows.CODES for en in ('%1 lot', '%1 lots')))
            self.run_tool(root, ts_dir, 'add', '--tsv', plain)
            found = ct.scan_tree(root)
            self.assertEqual(found.counts, {'%1 lots': '%1 lot'})
            # One form for every count is what a plain row gives: Arabic lacks four forms,
            # French and Portuguese the zero that reads as one.
            gaps = ts_rows.coverage_gaps(ts_rows.load_all(ts_dir), found)
            self.assertEqual(gaps, {'ar': ['%1 lots|plural:' + c for c in ('zero', 'two', 'few', 'many')],
                                    'fr': ['%1 lots|plural:one'], 'pt': ['%1 lots|plural:one']})
            self.assertEqual(self.run_tool(root, ts_dir, 'coverage'), 1)
            forms = write(root, 'b.tsv', '\n'.join([
                '%1 lots|plural:zero\tar\t%1 عقد', '%1 lots|plural:two\tar\tعقدان',
                '%1 lots|plural:few\tar\t%1 عقود', '%1 lots|plural:many\tar\t%1 عقدًا',
                '%1 lots|plural:one\tfr\t%1 lot', '%1 lots|plural:one\tpt\t%1 lote']) + '\n')
            self.assertEqual(self.run_tool(root, ts_dir, 'add', '--tsv', forms), 0)
            self.assertEqual(self.run_tool(root, ts_dir, 'coverage'), 0)

    def test_flat_count_rows_fold_into_numerus_messages_that_generate_the_same_rows(self):
        with tempfile.TemporaryDirectory() as root:
            ts_dir = os.path.join(root, 'ts')
            write(root, 'ravoziv/x/Book.cpp', r"""
                void f(int n) { label->setText(trCountArg("%1 lot", "%1 lots", n)); tr_("Orders"); }
                void g(int n) { label->setText(trCountArg("%1 %2 armed", "%1 %2 armed", n)); }
            """)
            rows = write(root, 'rows.tsv', '\n'.join([
                '%1 lot\tar\t%1 عقد', '%1 lots\tar\t%1 عقد', '%1 lots|plural:zero\tar\tلا عقود',
                '%1 lots|plural:one\tar\tعقد واحد', '%1 lots|plural:two\tar\tعقدان',
                '%1 lots|plural:few\tar\t%1 عقود', '%1 lots|plural:many\tar\t%1 عقدًا',
                '%1 lot\tfr\t%1 contrat', '%1 lots\tfr\t%1 contrats', '%1 lots|plural:one\tfr\t%1 contrat',
                '%1 lots|plural:many\tfr\t%1 de contrats',
                '%1 lot\tde\t%1 Kontrakt', '%1 lots\tde\t%1 Kontrakte',
                '%1 lot\tja\t%1 枚', '%1 lots\tja\t%1 枚',
                '%1 lot\tes\t%1 contrato', '%1 lots\tes\t%1 contratos', '%1 lots|plural:one\tes\t%1 contrato solo',
                '%1 %2 armed\tde\t%1 %2 scharf', '%1 %2 armed|plural:one\tde\t%1 %2 scharf (eins)',
                'Orders\tde\tAufträge']) + '\n')
            self.assertEqual(self.run_tool(root, ts_dir, 'add', '--tsv', rows), 0)
            before, after = os.path.join(root, 'before'), os.path.join(root, 'after')
            self.assertEqual(self.run_tool(root, ts_dir, 'generate', '--out', before), 0)
            self.assertEqual(self.run_tool(root, ts_dir, 'plurals'), 0)
            self.assertEqual(self.run_tool(root, ts_dir, 'generate', '--out', after), 0)
            files = ts_rows.load_all(ts_dir)
            cases = [
                # locale, forms of "%1 lots" in the language's order, state
                ('ar', ['لا عقود', 'عقد واحد', 'عقدان', '%1 عقود', '%1 عقدًا', '%1 عقد'], None),
                ('fr', ['%1 contrat', '%1 contrats'], None),
                ('de', ['%1 Kontrakt', '%1 Kontrakte'], None),  # one is 1 alone: the singular's row
                ('ja', ['%1 枚'], None),
                ('es', ['%1 contrato solo', '%1 contratos'], None),  # the singular keeps its own row
                ('it', ['', ''], None),  # no rows, no message
            ]
            for code, forms, state in cases:
                with self.subTest(code=code):
                    msg = files[code].find(ts_rows.PLURALS, '%1 lots', '%1 lot')
                    if not any(forms):
                        self.assertIsNone(msg)
                        continue
                    self.assertTrue(msg.numerus)
                    self.assertEqual(msg.translation, forms)
                    self.assertEqual(msg.type, state)
                    # Nothing of it stays flat but a category Qt's rules have no form for, and an
                    # Arabic singular that says its count unlike the one form ("عقد واحد").
                    flat = [m.source for m in files[code].messages(ts_rows.UI) if m.source.startswith('%1 lot')]
                    self.assertEqual(flat, {'fr': ['%1 lots|plural:many'], 'ar': ['%1 lot'], 'es': ['%1 lot']}.get(code, []))
            # A text the same for every count keeps its one row as the plural's.
            armed = files['de'].find(ts_rows.PLURALS, '%1 %2 armed')
            self.assertEqual(armed.translation, ['%1 %2 scharf (eins)', '%1 %2 scharf'])
            for code in ts_rows.CODES:
                name = 'TranslationRows_%s.cpp' % code
                with self.subTest(rows=name):
                    kept = sorted(generated(before, name).split('\n'))
                    made = sorted(generated(after, name).split('\n'))
                    # German reads a count of 1 from its one form, now written out: the same words.
                    extra = ['{"%1 lots|plural:one", "de", "%1 Kontrakt"},'] if code == 'de' else []
                    self.assertEqual(made, sorted(kept + extra))
            # A translator's flat form now lands in the message's form, not beside it.
            fix = write(root, 'fix.tsv', '%1 lots|plural:few\tar\t%1 عقود آجلة\n')
            self.assertEqual(self.run_tool(root, ts_dir, 'add', '--tsv', fix), 0)
            ar = ts_rows.read_ts(ts_rows.ts_path(ts_dir, 'ar'), 'ar')
            self.assertEqual(ar.find(ts_rows.PLURALS, '%1 lots', '%1 lot').translation[3], '%1 عقود آجلة')
            self.assertIsNone(ar.find(ts_rows.UI, '%1 lots|plural:few'))
            # A count text the sources lost is marked vanished like any other.
            write(root, 'ravoziv/x/Book.cpp', 'void f() { tr_("Orders"); }\n')
            self.run_tool(root, ts_dir, 'update')
            ar = ts_rows.read_ts(ts_rows.ts_path(ts_dir, 'ar'), 'ar')
            self.assertEqual(ar.find(ts_rows.PLURALS, '%1 lots', '%1 lot').type, 'vanished')
            if not LCONVERT:
                self.skipTest('lconvert (qt6-l10n-tools) is not installed')
            # Qt's own tool reads every file and writes it back byte for byte, forms and all.
            for code in ts_rows.CODES:
                with self.subTest(lconvert=code):
                    path = ts_rows.ts_path(ts_dir, code)
                    again = os.path.join(root, 'again_%s.ts' % code)
                    done = subprocess.run([LCONVERT, '-i', path, '-o', again], check=True, capture_output=True)
                    self.assertEqual(read(again), read(path), done.stderr)

    def test_spoken_count_lines_fold_into_spoken_numerus_messages_the_voice_reads(self):
        with tempfile.TemporaryDirectory() as root:
            ts_dir = self.tree(root)
            line = 'Heads up. %1 in %2 minutes.'
            rows = write(root, 'rows.tsv', '\n'.join([
                line + '\tar\tانتبه. %1 بعد %2 دقيقة.', line + '|plural:two\tar\tانتبه. %1 بعد دقيقتين.',
                line + '|plural:few\tar\tانتبه. %1 بعد %2 دقائق.',
                line + '\tde\tAchtung. %1 in %2 Minuten.', line + '\tja\t注意。%1まであと%2分。']) + '\n')
            self.assertEqual(self.run_tool(root, ts_dir, 'add', '--kind', 'spoken', '--tsv', rows), 0)
            before, after = os.path.join(root, 'before'), os.path.join(root, 'after')
            self.assertEqual(self.run_tool(root, ts_dir, 'generate', '--out', before), 0)
            self.assertEqual(self.run_tool(root, ts_dir, 'plurals'), 0)
            self.assertEqual(self.run_tool(root, ts_dir, 'generate', '--out', after), 0)
            files = ts_rows.load_all(ts_dir)
            # A count line of one language is a count line in every language that says it, and it
            # stays among the spoken lines; a form no row gave is left for the translator.
            cases = [('ar', ['', '', 'انتبه. %1 بعد دقيقتين.', 'انتبه. %1 بعد %2 دقائق.', '', 'انتبه. %1 بعد %2 دقيقة.'],
                      'unfinished'),
                     ('de', ['', 'Achtung. %1 in %2 Minuten.'], 'unfinished'),
                     ('ja', ['注意。%1まであと%2分。'], None)]
            for code, forms, state in cases:
                with self.subTest(code=code):
                    msg = next(m for m in files[code].messages(ts_rows.SPOKEN) if m.source == line)
                    self.assertTrue(msg.numerus)
                    self.assertEqual((msg.translation, msg.type), (forms, state))
                    self.assertIsNone(files[code].find(ts_rows.PLURALS, line))
                    self.assertEqual(sorted(generated(after, 'TranslationRows_%s.cpp' % code).split('\n')),
                                     sorted(generated(before, 'TranslationRows_%s.cpp' % code).split('\n')))
            # The forms land in the spoken array, where the voice matches its composed lines.
            spoken = generated(after, 'TranslationRows_ar.cpp').split('constexpr TranslationRow kUi')[0]
            self.assertIn('{"Heads up. %1 in %2 minutes.|plural:two", "ar", "انتبه. %1 بعد دقيقتين."},', spoken)
            # The dual of a spoken line may leave its last placeholder out (the voice fills by
            # number); an interface text with two may not, nor a spoken one its first.
            forms = write(root, 'forms.tsv', '\n'.join([
                line + '|plural:one\tar\tانتبه. %1 بعد دقيقة واحدة.',
                '%1 lots at %2|plural:two\tar\tعقدان عند %2',
                line + '|plural:zero\tar\tانتبه. لا شيء بعد %2 دقيقة.']) + '\n')
            self.assertEqual(self.run_tool(root, ts_dir, 'add', '--kind', 'spoken', '--tsv', forms), 1)
            ar = ts_rows.read_ts(ts_rows.ts_path(ts_dir, 'ar'), 'ar')
            msg = next(m for m in ar.messages(ts_rows.SPOKEN) if m.source == line)
            self.assertEqual(msg.translation[:2], ['', 'انتبه. %1 بعد دقيقة واحدة.'])
            ui = write(root, 'ui.tsv', 'Next in %1 and %2 minutes|plural:two\tar\tالتالي بعد %1 ودقيقتين\n')
            self.assertEqual(self.run_tool(root, ts_dir, 'add', '--kind', 'ui', '--tsv', ui), 1)

    def test_files_read_back_as_written_and_as_qt_writes_them(self):
        with tempfile.TemporaryDirectory() as root:
            ts_dir = self.tree(root)
            tsv = write(root, 'a.tsv', 'Orders\tko\t주문\nA & B <c> "d" \'e\'\tko\tA & B <c> "d" \'e\'\n'
                        'Two\\nlines\tko\t두\\n줄\n')
            self.run_tool(root, ts_dir, 'add', '--tsv', tsv)
            path = ts_rows.ts_path(ts_dir, 'ko')
            before = read(path)
            ts_rows.write_ts(path, ts_rows.read_ts(path, 'ko'))
            self.assertEqual(read(path), before)
            ko = ts_rows.read_ts(path, 'ko')
            self.assertEqual(ko.find(ts_rows.UI, 'Two\nlines').translation, '두\n줄')
            if not LCONVERT:
                self.skipTest('lconvert (qt6-l10n-tools) is not installed')
            again = os.path.join(root, 'again.ts')
            subprocess.run([LCONVERT, '-i', path, '-o', again], check=True, capture_output=True)
            self.assertEqual(read(again), before)


if __name__ == '__main__':
    unittest.main()
