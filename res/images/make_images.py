#!/usr/bin/env python3
"""Draws the program's icons and bitmaps as SVG from a small set of glyphs, and writes the resource
script that embeds them. build-images.sh turns the SVGs into .ico and .bmp files.

    make_images.py OUTPUT_DIR
"""
import math
import os
import sys

# ---- glyphs: white line drawings on a 64 x 64 canvas ---------------------------------------------------
STROKE = 'fill="none" stroke="{c}" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"'

GLYPHS = {
    # tools
    'uninstall': '<rect x="14" y="26" width="36" height="26" rx="3" {s}/><path d="M32 8 V30 M22 18 L32 8 L42 18" {s}/>',
    'junk': '<path d="M16 20 H48 M26 20 V13 H38 V20 M20 20 L23 54 H41 L44 20 M29 28 V46 M35 28 V46" {s}/>',
    'registry': '<rect x="10" y="34" width="20" height="20" rx="2" {s}/><rect x="34" y="34" width="20" height="20" rx="2" {s}/>'
                '<rect x="22" y="10" width="20" height="20" rx="2" {s}/>',
    'startup': '<path d="M32 8 C44 18 46 32 40 44 H24 C18 32 20 18 32 8 Z M24 44 L16 54 M40 44 L48 54 M32 44 V56" {s}/>'
               '<circle cx="32" cy="26" r="5" {s}/>',
    'tweaks': '<circle cx="32" cy="32" r="9" {s}/><path d="M32 8 V16 M32 48 V56 M8 32 H16 M48 32 H56 M15 15 L21 21 '
              'M43 43 L49 49 M15 49 L21 43 M43 21 L49 15" {s}/>',
    'network': '<circle cx="32" cy="32" r="22" {s}/><path d="M10 32 H54 M32 10 C20 22 20 42 32 54 M32 10 C44 22 44 42 32 54" {s}/>',
    'privacy': '<path d="M32 8 L52 16 V30 C52 44 42 52 32 56 C22 52 12 44 12 30 V16 Z" {s}/><circle cx="32" cy="28" r="5" {s}/>'
               '<path d="M32 33 V42" {s}/>',
    'duplicates': '<rect x="10" y="8" width="28" height="36" rx="3" {s}/><rect x="26" y="20" width="28" height="36" rx="3" {s}/>',
    # home page and shell
    'meter': '<path d="M10 44 A22 22 0 1 1 54 44" {s}/><path d="M32 44 L44 24" {s}/><circle cx="32" cy="44" r="3" {s}/>',
    'update': '<path d="M50 24 A20 20 0 0 0 14 28 M14 40 A20 20 0 0 0 50 36 M50 12 V24 H38 M14 52 V40 H26" {s}/>',
    'help': '<circle cx="32" cy="32" r="22" {s}/><path d="M24 25 C24 15 40 15 40 25 C40 32 32 32 32 40" {s}/>'
            '<circle cx="32" cy="47" r="1.5" {s}/>',
    'info': '<circle cx="32" cy="32" r="22" {s}/><path d="M32 28 V44" {s}/><circle cx="32" cy="20" r="1.5" {s}/>',
    'book': '<path d="M32 16 C26 12 16 12 10 14 V50 C16 48 26 48 32 52 C38 48 48 48 54 50 V14 C48 12 38 12 32 16 Z M32 16 V52" {s}/>',
    'sliders': '<path d="M18 10 V54 M32 10 V54 M46 10 V54" {s}/><rect x="12" y="16" width="12" height="8" rx="2" {s}/>'
               '<rect x="26" y="36" width="12" height="8" rx="2" {s}/><rect x="40" y="24" width="12" height="8" rx="2" {s}/>',
    'broom': '<path d="M44 8 L30 34 M18 32 L40 40 L34 56 C26 56 14 52 10 46 Z M22 46 L26 42" {s}/>',
    'disk': '<circle cx="32" cy="32" r="22" {s}/><circle cx="32" cy="32" r="6" {s}/><path d="M32 16 A16 16 0 0 1 48 32" {s}/>',
    'shield': '<path d="M32 8 L52 16 V30 C52 44 42 52 32 56 C22 52 12 44 12 30 V16 Z M22 32 L30 40 L44 24" {s}/>',
    'computer': '<rect x="10" y="12" width="44" height="30" rx="3" {s}/><path d="M24 52 H40 M32 42 V52" {s}/>',
    'restore': '<path d="M14 32 A18 18 0 1 0 20 19 M12 12 V22 H22 M32 22 V32 L40 38" {s}/>',
    'gears': '<circle cx="24" cy="36" r="8" {s}/><path d="M24 20 V24 M24 48 V52 M8 36 H12 M36 36 H40" {s}/>'
             '<circle cx="44" cy="20" r="6" {s}/><path d="M44 8 V11 M44 29 V32 M32 20 H35 M53 20 H56" {s}/>',
    'policy': '<rect x="14" y="8" width="36" height="48" rx="3" {s}/><path d="M22 22 L26 26 L32 18 M36 22 H42 M22 38 L26 42 '
              'L32 34 M36 38 H42" {s}/>',
    'document': '<path d="M16 8 H38 L48 18 V56 H16 Z M38 8 V18 H48 M24 30 H40 M24 38 H40 M24 46 H34" {s}/>',
    'terminal': '<rect x="8" y="12" width="48" height="40" rx="3" {s}/><path d="M18 26 L26 32 L18 38 M30 40 H42" {s}/>',
    'flag': '<path d="M16 56 V10 M16 12 C26 6 34 18 48 12 V34 C34 40 26 28 16 34" {s}/>',
    'wall': '<rect x="8" y="14" width="48" height="36" rx="2" {s}/><path d="M8 26 H56 M8 38 H56 M24 14 V26 M40 14 V26 '
            'M16 26 V38 M32 26 V38 M48 26 V38 M24 38 V50 M40 38 V50" {s}/>',
    'folder': '<path d="M8 18 H26 L30 24 H56 V52 H8 Z" {s}/>',
    'globe': '<circle cx="32" cy="32" r="22" {s}/><path d="M10 32 H54 M32 10 C20 22 20 42 32 54 M32 10 C44 22 44 42 32 54" {s}/>',
    'mail': '<rect x="8" y="16" width="48" height="32" rx="3" {s}/><path d="M8 18 L32 36 L56 18" {s}/>',
    'exit': '<path d="M28 12 H14 V52 H28 M26 32 H54 M44 22 L54 32 L44 42" {s}/>',
    'run': '<path d="M20 12 L48 32 L20 52 Z" {s}/>',
    'power': '<path d="M32 8 V30 M20 16 A20 20 0 1 0 44 16" {s}/>',
    'report': '<path d="M16 8 H38 L48 18 V56 H16 Z M24 48 V40 M32 48 V32 M40 48 V36" {s}/>',
    'home': '<path d="M8 32 L32 10 L56 32 M16 26 V54 H48 V26 M28 54 V40 H36 V54" {s}/>',
    'language': '<path d="M8 16 H36 M22 10 V16 M30 16 C28 30 20 40 10 46 M16 26 C20 34 28 40 36 42 M34 56 L44 30 L54 56 M38 48 H50" {s}/>',
    'transparency': '<rect x="10" y="10" width="30" height="30" rx="3" {s}/><rect x="24" y="24" width="30" height="30" rx="3" '
                    'stroke-dasharray="5 5" {s}/>',
    'lock': '<rect x="14" y="28" width="36" height="26" rx="3" {s}/><path d="M22 28 V20 A10 10 0 0 1 42 20 V28" {s}/>',
    'check': '<path d="M12 34 L26 48 L52 18" {s}/>',
    'empty': '',
    'list': '<path d="M22 18 H52 M22 32 H52 M22 46 H52" {s}/><circle cx="12" cy="18" r="2" {s}/><circle cx="12" cy="32" r="2" {s}/>'
            '<circle cx="12" cy="46" r="2" {s}/>',
    'notepad': '<rect x="14" y="10" width="36" height="46" rx="3" {s}/><path d="M22 22 H42 M22 32 H42 M22 42 H36" {s}/>',
    'warn': '<path d="M32 10 L56 52 H8 Z M32 26 V38" {s}/><circle cx="32" cy="45" r="1.5" {s}/>',
    'cross': '<path d="M18 18 L46 46 M46 18 L18 46" {s}/>',
    'meteroff': '<path d="M10 44 A22 22 0 1 1 54 44" {s}/><circle cx="32" cy="44" r="3" {s}/>',
}

# The status gauge: eleven needle positions from the far left (worst) to the far right (best).
for step in range(11):
    angle = math.pi * (1 - step / 10)
    x, y = 32 + 20 * math.cos(angle), 44 - 20 * math.sin(angle)
    GLYPHS[f'gauge{step}'] = (f'<path d="M10 44 A22 22 0 1 1 54 44" {{s}}/><path d="M32 44 L{x:.1f} {y:.1f}" {{s}}/>'
                              f'<circle cx="32" cy="44" r="3" {{s}}/>')

PALETTE = {
    'blue': ('#3fa9f5', '#0b4f8a'), 'green': ('#5fd38d', '#17753c'), 'orange': ('#ffb45e', '#b85b0c'),
    'purple': ('#b48cf5', '#5a2d9c'), 'teal': ('#4fd1c5', '#1a6f69'), 'red': ('#f57a7a', '#a11d1d'),
    'slate': ('#9fb3c8', '#3b4d61'), 'gold': ('#ffd75e', '#a87a00'),
}


def tile_svg(glyph, colour, size=64):
    top, bottom = PALETTE[colour]
    body = GLYPHS[glyph].format(s=STROKE.format(c='#ffffff'))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 64 64">'
            f'<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient></defs>'
            f'<rect x="2" y="2" width="60" height="60" rx="13" fill="url(#g)"/>'
            f'<rect x="2" y="2" width="60" height="30" rx="13" fill="#ffffff" opacity="0.12"/>{body}</svg>')


def line_svg(glyph, colour, size):
    # Menu pictures: the glyph alone, in the colour's dark tone, on the menu's light background.
    body = GLYPHS[glyph].format(s=STROKE.format(c=PALETTE[colour][1]).replace('stroke-width="5"', 'stroke-width="7"'))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 64 64">'
            f'<rect width="64" height="64" fill="#ffffff"/>{body}</svg>')


def banner_svg(width, kind):
    # The three pieces continue one horizontal gradient: the left piece with the name, the middle piece
    # (stretched with the window) plain, the right piece with a light pattern.
    colours = {'left': ('#0b4f8a', '#1c74bb'), 'middle': ('#1c74bb', '#2384cd'), 'right': ('#2384cd', '#3fa9f5')}
    start, end = colours[kind]
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="100" viewBox="0 0 {width} 100">',
             f'<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="{start}"/>'
             f'<stop offset="1" stop-color="{end}"/></linearGradient></defs>',
             f'<rect width="{width}" height="100" fill="url(#g)"/>']
    if kind == 'left':
        parts.append('<g transform="translate(20,14) scale(1.1)"><rect x="2" y="2" width="60" height="60" rx="13" '
                     'fill="#ffffff" opacity="0.18"/><path d="M18 50 V16 L42 46 V14" fill="none" stroke="#ffffff" '
                     'stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/></g>')
        # The name, drawn as strokes like the splash picture's.
        parts.append('<g transform="translate(86,40) scale(0.42) translate(-150,-90)" fill="none" stroke="#ffffff" '
                     'stroke-width="8" stroke-linecap="round" stroke-linejoin="round">'
                     '<path d="M150 140 V90 L176 140 V90"/><ellipse cx="201" cy="115" rx="14" ry="25"/>'
                     '<path d="M228 140 V90 H242 A13 13 0 0 1 242 116 H228 M240 116 L256 140"/>'
                     '<path d="M264 90 L279 140 L294 90"/><path d="M301 140 L316 90 L331 140 M307 122 H325"/>'
                     '<path d="M341 140 V90 L367 140 V90"/><path d="M402 90 H380 V140 H402 M380 115 H398"/></g>')
    elif kind == 'right':
        for i in range(0, width, 40):
            parts.append(f'<circle cx="{i + 20}" cy="{50 + (i % 80) / 4 - 10}" r="{8 + (i % 7)}" fill="#ffffff" '
                         f'opacity="0.08"/>')
    parts.append('</svg>')
    return ''.join(parts)


# ---- what the program embeds --------------------------------------------------------------------------
# Tool-bar icons: large and small sets, in the order of the pages.
TOOLS = [('uninstall', 'blue'), ('junk', 'green'), ('registry', 'purple'), ('startup', 'orange'),
         ('tweaks', 'slate'), ('network', 'teal'), ('privacy', 'red')]
ICONS = {}
for i, (glyph, colour) in enumerate(TOOLS):
    ICONS[20000 + i] = (glyph, colour)
    ICONS[20278 + i] = (glyph, colour)
ICONS[20342] = ICONS[20343] = ('duplicates', 'gold')
# Home page.
ICONS.update({20302: ('update', 'blue'), 20307: ('update', 'orange'),
              20303: ('help', 'blue'), 20301: ('help', 'teal'), 20287: ('book', 'blue'), 20007: ('help', 'blue'),
              20356: ('info', 'slate')})
# The status meter's gauge steps (red for a poor score to green for a good one), the meter switched off,
# and the status dialog's grade icons from fine (20358) to poor (20314).
for step in range(11):
    ICONS[20290 + step] = (f'gauge{step}', (['red'] * 3 + ['orange'] * 3 + ['gold'] * 2 + ['green'] * 3)[step])
ICONS.update({10017: ('meteroff', 'slate'), 20358: ('check', 'green'), 20313: ('check', 'teal'),
              20312: ('info', 'gold'), 20311: ('warn', 'orange'), 20314: ('cross', 'red')})
# Junk Files rule lists: masks, junk folders, exclusions.
ICONS.update({20046: ('document', 'green'), 20047: ('folder', 'orange'), 20040: ('shield', 'blue')})
# Shortcut column: small, medium and large forms of each Windows tool.
SHORTCUTS = [((20009, 20260, 20269), 'info', 'blue'), ((20010, 20261, 20270), 'sliders', 'slate'),
             ((20011, 20262, 20271), 'broom', 'green'), ((20012, 20263, 20272), 'disk', 'orange'),
             ((20013, 20264, 20273), 'shield', 'red'), ((20014, 20265, 20274), 'computer', 'teal'),
             ((20015, 20266, 20275), 'restore', 'purple'), ((20304, 20305, 20306), 'flag', 'gold'),
             ((30056, 30061, 30063), 'wall', 'red'), ((30060, 30062, 30064), 'power', 'slate'),
             ((20082, 20267, 20276), 'gears', 'slate'), ((20246, 20268, 20277), 'policy', 'purple')]
# Drive list: removable, fixed, network, optical, RAM disk, unknown type, no root folder, system drive.
for i, colour in enumerate(['orange', 'blue', 'teal', 'purple', 'gold', 'slate', 'red', 'green']):
    ICONS[20050 + i] = ('disk', colour)
for ids, glyph, colour in SHORTCUTS:
    for icon_id in ids:
        ICONS[icon_id] = (glyph, colour)

# Registry Cleaner: one icon per check family, in the order of the methods list (20072 to 20077 are spare).
FAMILIES = ['document', 'document', 'restore', 'book', 'gears', 'gears', 'disk', 'folder', 'document', 'language',
            'uninstall', 'run', 'list', 'folder', 'registry', 'registry', 'registry', 'registry', 'registry',
            'registry']
for i, glyph in enumerate(FAMILIES):
    ICONS[20058 + i] = (glyph, ['purple', 'teal', 'orange', 'blue'][i % 4])
# The software keys list: one icon for every row.
ICONS[20316] = ('registry', 'blue')
# The installed-software list: the row icon of an entry without a program icon, and the Uninstall button.
ICONS.update({20033: ('uninstall', 'slate'), 20034: ('uninstall', 'red')})

# Startup Control: the buttons Refresh and Apply, and one icon per kind of startup place (the two Startup
# folders share one, the win.ini lines another).
ICONS.update({20317: ('update', 'green'), 20080: ('check', 'orange')})
LOCATION_ICONS = [('folder', 'orange'), ('run', 'blue'), ('run', 'teal'), ('run', 'purple'), ('run', 'slate'),
                  ('run', 'gold'), ('gears', 'purple'), ('gears', 'slate'), ('run', 'red'), ('run', 'green'),
                  ('run', 'orange'), ('gears', 'red'), ('gears', 'blue'), ('document', 'slate')]
for i, (glyph, colour) in enumerate(LOCATION_ICONS):
    ICONS[20390 + i] = (glyph, colour)
# The extended autostart tab: sixteen group-header pictures (logon places, then Explorer's) and Properties.
AUTOSTART_GROUP_ICONS = [('run', 'blue'), ('startup', 'orange'), ('folder', 'orange'), ('document', 'slate'),
                         ('globe', 'teal'), ('gears', 'slate'), ('gears', 'purple'), ('list', 'blue'),
                         ('list', 'teal'), ('folder', 'blue'), ('folder', 'teal'), ('folder', 'purple'),
                         ('check', 'gold'), ('language', 'teal'), ('computer', 'slate'), ('shield', 'blue')]
for i, (glyph, colour) in enumerate(AUTOSTART_GROUP_ICONS):
    ICONS[20323 + i] = (glyph, colour)
ICONS[20340] = ('info', 'blue')
# The processes and services tabs: end, start, stop and delete buttons, the service rows' icon and the
# icon of a process whose program is unknown.
ICONS.update({20081: ('cross', 'red'), 20083: ('run', 'green'), 20084: ('power', 'red'), 20085: ('gears', 'blue'),
              20044: ('computer', 'slate'), 20032: ('cross', 'red')})

# Menu pictures, one per command, and the option marks.
MENU = {30000: ('notepad', 'blue'), 30001: ('folder', 'orange'), 30002: ('document', 'slate'),
        30004: ('document', 'slate'), 30006: ('document', 'slate'), 30008: ('home', 'blue'),
        30009: ('uninstall', 'blue'), 30010: ('junk', 'green'), 30011: ('registry', 'purple'),
        30012: ('startup', 'orange'), 30013: ('tweaks', 'slate'), 30014: ('network', 'teal'),
        30015: ('privacy', 'red'), 30065: ('duplicates', 'gold'), 30016: ('help', 'blue'), 30017: ('info', 'blue'),
        30018: ('sliders', 'slate'), 30019: ('broom', 'green'), 30020: ('disk', 'orange'), 30021: ('shield', 'red'),
        30022: ('computer', 'teal'), 30023: ('restore', 'purple'), 30024: ('registry', 'purple'),
        30025: ('gears', 'slate'), 30026: ('policy', 'purple'), 30027: ('terminal', 'blue'),
        30029: ('language', 'teal'), 30036: ('transparency', 'slate'), 30040: ('exit', 'red'),
        30041: ('report', 'green'), 30042: ('run', 'green'), 30043: ('terminal', 'slate'), 30044: ('power', 'red'),
        30045: ('book', 'blue'), 30047: ('list', 'blue'), 30048: ('globe', 'teal'), 30049: ('mail', 'orange'),
        30050: ('info', 'slate'), 30053: ('flag', 'gold'), 20023: ('check', 'green'), 20024: ('empty', 'slate')}

SIZES_SMALL = {20278, 20279, 20280, 20281, 20282, 20283, 20284, 20343}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rc = ['// Generated by make_images.py: the drawn icons and bitmaps.\n']
    for icon_id, (glyph, colour) in sorted(ICONS.items()):
        with open(os.path.join(out, f'icon{icon_id}.svg'), 'w') as f:
            f.write(tile_svg(glyph, colour))
        rc.append(f'{icon_id} ICON "icon{icon_id}.ico"\n')
    for bitmap_id, (glyph, colour) in sorted(MENU.items()):
        with open(os.path.join(out, f'menu{bitmap_id}.svg'), 'w') as f:
            f.write(line_svg(glyph, colour, 13))
        rc.append(f'{bitmap_id} BITMAP "menu{bitmap_id}.bmp"\n')
    for bitmap_id, width, kind in ((20020, 200, 'left'), (20021, 290, 'middle'), (20255, 400, 'right')):
        with open(os.path.join(out, f'banner{bitmap_id}.svg'), 'w') as f:
            f.write(banner_svg(width, kind))
        rc.append(f'{bitmap_id} BITMAP "banner{bitmap_id}.bmp"\n')
    with open(os.path.join(out, 'images.rc'), 'w') as f:
        f.writelines(rc)


if __name__ == '__main__':
    main()
