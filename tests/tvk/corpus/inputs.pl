#!/usr/bin/env perl
# Writes the inputs of the tvk command corpus into the current folder: pictures, maps, zone files
# and layouts of every kind the commands read, good and bad. Every byte comes from a fixed
# generator, so that two runs (and two systems) read the same files.
use strict;
use warnings;

my $seed = 20270103;
# A 32-bit linear congruential generator; only its top byte is used.
sub byte
{
    $seed = ($seed * 1103515245 + 12345) % 4294967296;
    return ($seed >> 24) & 255;
}
sub bytes { my ($n) = @_; return pack('C*', map { byte() } 1 .. $n); }

sub put
{
    my ($name, $content) = @_;
    open(my $file, '>:raw', $name) or die "$name: $!";
    print $file $content;
    close($file) or die "$name: $!";
}

# bmp(WIDTH, HEIGHT, BITS, PIXELS): a bottom-up BMP; PIXELS(x, y) gives [r, g, b] or, at 8 bits,
# an index into a grey colour table. Random pixels without PIXELS.
sub bmp
{
    my ($width, $height, $bits, $pixels) = @_;
    my $stride = int(($width * $bits / 8 + 3) / 4) * 4;
    my $table = $bits == 8 ? join('', map { pack('C4', $_, $_, $_, 0) } 0 .. 255) : '';
    my $data = '';
    for (my $y = $height - 1; $y >= 0; --$y) {
        my $row = '';
        for my $x (0 .. $width - 1) {
            if ($bits == 8) {
                $row .= pack('C', $pixels ? $pixels->($x, $y) : byte());
            } else {
                my ($r, $g, $b) = $pixels ? @{$pixels->($x, $y)} : (byte(), byte(), byte());
                $row .= pack('C3', $b, $g, $r);
            }
        }
        $data .= $row . ("\0" x ($stride - length($row)));
    }
    my $offset = 54 + length($table);
    return 'BM' . pack('VvvV', $offset + length($data), 0, 0, $offset)
        . pack('VllvvVVllVV', 40, $width, $height, 1, $bits, 0, length($data), 2835, 2835, 0, 0)
        . $table . $data;
}

put('full.bmp', bmp(320, 120, 24));
put('palette.bmp', bmp(320, 37, 8));
put('tall.bmp', bmp(320, 130, 24));
put('wide.bmp', bmp(321, 10, 24));
put('tiny.bmp', bmp(1, 1, 24));
put('narrow.bmp', bmp(300, 40, 24, sub { return [10, 20, 30]; }));
put('empty.bmp', '');
put('notbmp.bmp', "BMhello, this is not a picture\n");
put('cut.bmp', substr(bmp(320, 20, 24), 0, 1000));

# Caps as people draw them: a dark background, light caps in a grid with a dark legend inside,
# one wide space bar and one tall key.
put('caps.bmp', bmp(320, 60, 24, sub {
    my ($x, $y) = @_;
    my @background = (40, 44, 52);
    my @cap = (230, 230, 220);
    my @legend = (20, 20, 20);
    if ($y >= 4 && $y < 24) {
        my $i = int(($x - 4) / 26);
        my $cx = ($x - 4) % 26;
        return \@background if $x < 4 || $i > 11 || $cx >= 22;
        return ($cx >= 8 && $cx < 13 && $y >= 10 && $y < 17) ? \@legend : \@cap;
    }
    if ($y >= 30 && $y < 54) {
        return (($x >= 60 && $x < 220) ? \@cap : \@background) if $y < 54 && $x < 240;
        return ($x >= 250 && $x < 272) ? \@cap : \@background;
    }
    return \@background;
}));

put('random.map', bytes(38400));
# A map with a few whole keys, as the editor makes them: Esc (1), A locked (30 | 128), the
# keypad 5 and one stray cell.
{
    my @cells = (0) x 38400;
    for my $y (10 .. 29) { $cells[$y * 320 + $_] = 1 for 4 .. 43; }
    for my $y (40 .. 59) { $cells[$y * 320 + $_] = 30 | 128 for 100 .. 139; }
    for my $y (70 .. 89) { $cells[$y * 320 + $_] = 76 for 200 .. 239; }
    $cells[119 * 320 + 319] = 100;
    $cells[5 * 320 + 5] = 120;
    put('keys.map', pack('C*', @cells));
}
put('short.map', "\0" x 100);

# Zone files: good ones in every encoding, and one of each mistake.
my $zones = "# a comment\n"
    . "0 0 40 20 KBD_esc locked\n"
    . "300 100 50 50 1\n"
    . "-5 10 20 3 127\n"
    . "\t10  20\t5 5 None 0 None\n"
    . "20 20 4 4 KBD_z 1 KBD_z            30 # a letter\n";
put('good.zones', $zones);
put('good-bom.zones', "\xEF\xBB\xBF" . $zones);
{
    my @units = unpack('U*', $zones);
    put('good-utf16le.zones', "\xFF\xFE" . pack('v*', @units));
    put('good-utf16be.zones', "\xFE\xFF" . pack('n*', @units));
    put('nobom-utf16.zones', pack('v*', @units));
}
put('utf32.zones', "\xFF\xFE\0\0" . pack('V*', unpack('U*', "0 0 1 1 1\n")));
put('odd-utf16.zones', "\xFF\xFE0\0 \0" . "1");
put('lone-surrogate.zones', "\xFF\xFE" . pack('v*', 0x30, 0x20, 0xD800, 0x0A));
my %bad = (
    'few-fields' => "0 0 5\n",
    'no-key' => "0 0 5 5\n",
    'bad-number' => "0 zero 5 5 1\n",
    'huge-number' => "0 0 99999999999 5 1\n",
    'code-range' => "0 0 5 5 128\n",
    'signed-code' => "0 0 5 5 +-3\n",
    'unknown-name' => "0 0 5 5 KBD_nothing\n",
    'question' => "0 0 5 5 ?\n",
    'bad-lock' => "0 0 5 5 1 maybe\n",
    'bad-text' => "0 0 5 5 1 0 Not the text\n",
    'no-entry-text' => "0 0 5 5 120 0 Something\n",
    'warning' => "0 0 5 5 120\n1 1 2 2 121 0 ?\n2 2 1 1 120\n",
    'control' => "0 0 5 5 KBD_\e[31mred\n",
    'not-utf8' => "0 0 5 5 KBD_\xFF\xFE\n",
    'bidi' => "0 0 5 5 KBD_\xE2\x80\xAEevil\n",
    'arabic-mark' => "0 0 5 5 KBD_\xD8\x9Cmark\n",
    'tag' => "0 0 5 5 KBD_\xF3\xA0\x80\x81tag\n",
    'long-word' => "0 0 5 5 " . ('K' x 200) . "\n",
    'second-line' => "0 0 5 5 1\n1 1 1 1 KBD_what\n",
    'json-broken' => '[{"x": 1, "y": 2, "w": 3}',
    'json-missing' => '[{"x": 1, "y": 2, "w": 3, "h": 4}]',
    'json-unknown' => '[{"x": 1, "y": 2, "w": 3, "h": 4, "code": 1, "z": 0}]',
    'json-twice' => '[{"x": 1, "x": 2, "y": 2, "w": 3, "h": 4, "code": 1}]',
    'json-object' => '{"x": 1}',
    'json-number' => '[{"x": 1.5, "y": 2, "w": 3, "h": 4, "code": 1}]',
    'json-lock' => '[{"x": 1, "y": 2, "w": 3, "h": 4, "code": 1, "locked": 3}]',
    'json-text' => "[{\"x\": 1, \"y\": 2, \"w\": 3, \"h\": 4, \"code\": 1, \"text\": \"nope\"}]",
    'json-control' => "[{\"x\": 1, \"y\": 2, \"w\": 3, \"h\": 4, \"code\": \"KBD_\x01\"}]",
    'json-escape' => '[{"x": 1, "y": 2, "w": 3, "h": 4, "code": "KBD_\q"}]',
    'json-surrogate' => '[{"x": 1, "y": 2, "w": 3, "h": 4, "code": "\uD800"}]',
    'json-unclosed' => "[{\"x\": 1, \"code\": \"KBD_esc\n}]",
    'json-after' => '[] []',
    'json-word' => '[nothing]',
    'json-multiline' => "[\n  {\"x\": 1, \"y\": 2,\n   \"w\": 3, \"h\": 4, \"code\": 999}\n]\n",
);
put("bad-$_.zones", $bad{$_}) for keys %bad;
put('good.json', '[{"x": 0, "y": 0, "w": 40, "h": 20, "code": 30, "locked": true},'
    . ' {"x": 300, "y": 100, "w": 50, "h": 50, "code": "KBD_esc"},'
    . ' {"x": -5, "y": 10, "w": 20, "h": 3, "code": 127, "locked": false, "text": null}]');

# Keyboard layouts beyond the committed ones.
put('rotated.json', '[["A", {"r": 10}, "B"]]');
put('marked.json', '[[{"zz": 1, "c": "#3050a0", "t": "#ffff00"}, "Esc", {"d": true}, "", '
    . '{"g": true}, "Q"]]');
put('notjson.json', '[["A", "B"');
put('emptylayout.json', '[]');
put('raw.json', '["Esc", "F1"], [{w: 2}, "Enter"]');
put('names.json', '[["KBD_kp5", "KBD_EXIT locked", "Print Screen", "Q\nPlay", "Enter", "Enter"]]');
