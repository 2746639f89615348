// SPDX-License-Identifier: MIT
// The CSS check against a real browser. Usage:
//   node compare.js <library program> <differences file> <corpus file>...
// Every line of the corpus files is a CSS text. The library program prints
// what the library makes of each (see css_corpus.cpp); headless Chromium,
// driven by playwright-core, gives whether it is a colour (CSS.supports),
// its specified value (element.style.color) and its computed value
// (getComputedStyle), and its computed value in an element of the dark
// colour scheme. Each line that differs in any of the four is a failure,
// unless the differences file lists it as it is: there, each line is the
// text, the field ("accepted", "specified", "computed" or "computed-dark"),
// the library's value and Chromium's, apart by tabs. A listed difference that
// no longer shows is a failure too, so that the list stays true.
// A CSS-wide keyword (inherit, initial, …) and a text with var(), env() or
// attr() are values that any declaration takes, not colours: for them the
// library must say "not a colour", whatever Chromium's declaration says.
// CHROMIUM names the browser (default /usr/bin/chromium).
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');

const [program, differencesFile, ...corpusFiles] = process.argv.slice(2);
if (!program || !differencesFile || corpusFiles.length === 0) {
    console.error('usage: node compare.js <library program> <differences file> <corpus file>...');
    process.exit(2);
}

const lines = (file) => fs.readFileSync(file, 'utf8').split('\n').filter((line) => line.length > 0);
const texts = corpusFiles.flatMap(lines);

async function chromiumRows() {
    const { chromium } = require('playwright-core');
    const browser = await chromium.launch({
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
        args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
    });
    try {
        const page = await browser.newPage();
        // The second element is in the dark scheme, its parent's colour
        // black, so that currentcolor is black in both.
        await page.setContent('<!doctype html><div id="d"></div>' +
                              '<div style="color-scheme: dark; color: black"><div id="n"></div></div>');
        const rows = [];
        for (let i = 0; i < texts.length; i += 4096) {
            rows.push(...(await page.evaluate((batch) => {
                const d = document.getElementById('d');
                const n = document.getElementById('n');
                return batch.map((t) => {
                    d.style.color = '';
                    d.style.color = t;
                    n.style.color = '';
                    n.style.color = t;
                    const specified = d.style.color;
                    const computed = specified ? getComputedStyle(d).color : '';
                    const dark = specified ? getComputedStyle(n).color : '';
                    return [t, String(CSS.supports('color', t)), specified, computed, dark];
                });
            }, texts.slice(i, i + 4096))));
        }
        return rows;
    } finally {
        await browser.close();
    }
}

function libraryRows() {
    const out = execFileSync(program, corpusFiles, { encoding: 'utf8', maxBuffer: 1 << 30 });
    return out.split('\n').filter((line) => line.length > 0).map((line) => line.split('\t'));
}

// The form a text is in, for the counts: its function or keyword, or "#".
function formOf(text) {
    const t = text.trim().toLowerCase();
    if (t.startsWith('#'))
        return 'hex';
    const m = /^[a-z-]+/.exec(t);
    return m ? (t[m[0].length] === '(' ? m[0] + '()' : 'keyword') : 'other';
}

// Whether Chromium takes `text` for any property, so that its answer says
// nothing about colours.
function anyDeclarationTakes(text) {
    return /^\s*(inherit|initial|unset|revert|revert-layer)\s*$/i.test(text) || /\b(var|env|attr)\(/i.test(text);
}

(async () => {
    const ours = libraryRows();
    const theirs = await chromiumRows();
    if (ours.length !== texts.length || theirs.length !== texts.length) {
        console.error(`rows: ${texts.length} texts, ${ours.length} from the library, ${theirs.length} from Chromium`);
        process.exit(1);
    }
    const listed = new Map();
    for (const line of lines(differencesFile)) {
        const [text, field] = line.split('\t');
        listed.set(text + '\t' + field, line);
    }
    const fields = ['accepted', 'specified', 'computed', 'computed-dark'];
    const counts = new Map();
    const failures = [];
    const seen = new Set();
    for (let i = 0; i < texts.length; ++i) {
        const form = formOf(texts[i]);
        const count = counts.get(form) || { texts: 0, same: 0, listed: 0 };
        counts.set(form, count);
        ++count.texts;
        if (anyDeclarationTakes(texts[i])) {
            if (ours[i][1] === 'false')
                ++count.same;
            else
                failures.push([texts[i], 'accepted', ours[i][1], 'not a colour'].join('\t'));
            continue;
        }
        let differs = false;
        let unlisted = false;
        for (let f = 0; f < 4; ++f) {
            const a = ours[i][f + 1];
            const b = theirs[i][f + 1];
            if (a === b || (f >= 2 && a === '-'))
                continue;
            differs = true;
            const row = [texts[i], fields[f], a, b].join('\t');
            const key = texts[i] + '\t' + fields[f];
            if (listed.get(key) === row) {
                seen.add(key);
            } else {
                unlisted = true;
                failures.push(row);
            }
        }
        if (!differs)
            ++count.same;
        else if (!unlisted)
            ++count.listed;
    }
    for (const [key, line] of listed)
        if (!seen.has(key))
            failures.push('listed, but not a difference now: ' + line);
    console.log('form\ttexts\tsame\tlisted differences');
    for (const [form, c] of [...counts].sort())
        console.log(`${form}\t${c.texts}\t${c.same}\t${c.listed}`);
    if (failures.length > 0) {
        console.log(`\n${failures.length} differences from Chromium (text, field, library, Chromium):`);
        for (const f of failures.slice(0, 200))
            console.log(f);
        process.exit(1);
    }
    console.log(`\nall ${texts.length} texts as Chromium has them`);
})().catch((e) => {
    console.error(e);
    process.exit(1);
});
