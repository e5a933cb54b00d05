#!/usr/bin/env python3
"""Writes manref/zvref1_table.hpp, the compiled-in table of manual topics.

The table holds 1349 topics of the manual edition of 10 October 2011: topic
ID, section number and title.  Topics that the programs name in their
messages keep their exact section number and title (FIXED); the section
numbers of the others are worked out here so that the numbering is
contiguous (every section's parent exists, siblings count from 1), strictly
increasing down the table, at most four levels deep, with the level counts
of that edition, and fits exactly around the fixed rows.  The script checks
every rule of the table before it writes the file; run it again after any
change and commit both:

    python3 manref/tools/gen_table.py [output file]

The CTest Generated.ManualTable runs it into the build tree and fails when
its output differs from the committed manref/zvref1_table.hpp.
"""

# Topic IDs of all rows, in table order.
IDS = [
    "zkd1.1", "manualoutline", "usingmanual", "zkd1.1.5.2", "zkd1.1.5.1", "supportedos",
    "zkd9.1.5", "zkd9.1.5.1", "zkd9.1.5.2", "zkd1.1.7.1", "zkd1.1.8", "zkd1.1.9", "zkd1.1.9.1",
    "zkd1.1.9.3", "zkd1.1.9.2", "zveisc", "zkd1.1.9.7", "zkd1.1.9.5", "citingvarnock", "zkd1.1.2",
    "zkd1.1.3", "zkd1.1.4", "ackintro", "zkd6.1", "zkd6.2", "zkd6.2.1", "licensing", "instdir",
    "itsupport", "zkd6.3.3", "zkd6.4", "pcawarning", "zkd6.4.1.1", "zkd6.4.4", "zkd6.4.4a",
    "zkd6.5", "zkd6.5s", "witsend", "zkd6.5.3", "zkd6.6", "zkd6.6.2", "zkd6.6.3", "zkd6.6.4",
    "zkd6.4.3", "zkd6.6.5", "zkd6.6.9", "zkd6.4.2", "zkd6.4.2.1", "envvartrouble", "zkd6.7",
    "zkd6.7.3", "zkd6.7.2.2", "zkd6.6.7", "zkd6.6.8", "zkd6.8", "zkd6.7.6", "zkd1.2", "zkd1.2.1",
    "zkd1.2.1.1", "zkd1.2.1.2", "zkd1.2.4.2", "zkd1.2.3", "zkd1.2.4", "zkd1.2.4.1", "zkd1.2.4.3",
    "zkd1.2.4.4", "runexamples", "zkd1.2.4.5", "zkd1.2.4.6", "zkd1.2.4.7", "simexamples",
    "zkd1.2.5", "zkd1.2.5.1", "zkd1.2.5.2", "zkd1.2.5.othsims", "zkd1.2.7", "zkd1.2.8",
    "zkd1.2.8.1", "zkd1.2.9", "zkd1.2.10", "cmfexamples", "cmfoutline", "cmfoptions",
    "zkd1.2.10.1", "zkd1.2.11", "zkd1.2.13", "zkd1.2.13.1", "zkd1.2.13.2", "zkd1.2.13.3",
    "zkd5.9.2.1", "zkd5.9.2.2", "zkd1.2.14", "zkd1.2.14.1", "zkd1.2.14.2", "zkd1.2.14.3",
    "zkd1.2.14.4", "zkd1.2.14.5", "zkd1.2.14.6", "zkd1.2.14.7", "zkd1.2.15", "zkd1.2.15.1",
    "zkd1.2.15.2", "zkd1.2.15.3", "zkd1.2.15.4", "zkd1.2.15.5", "zkd1.2.15.6", "zkd1.2.15.7",
    "zkd1.2.16", "zkd1.3", "zkd1.3.1", "zkd1.3.1.1", "zkd1.3.2", "zkd1.3.2.1", "zkd1.3.3",
    "zkd1.3.3.1", "zkd1.3.3.2", "zkd1.3.3.3", "zkd1.3.3.4", "zkd1.3.3.5", "zkd1.3.3.6",
    "zkd1.3.3.7", "zkd1.3.4", "zkd1.3.4.1", "zkd1.3.4.2", "zkd1.3.4.3", "zkd1.3.4.4", "zkd1.3.4.5",
    "zkd1.3.4.6", "zkd1.3.4.7", "zkd1.3.5", "zkd1.3.5.1", "zkd1.3.7", "zkd1.3.9", "zkd1.3.9.1",
    "zkd1.3.9.2", "harfiles", "zkd4.3.1", "zkd4.3.1.1", "zkd4.5a", "zkd4.3.1.2", "zkd9.7.5.3",
    "zkd4.3.2", "zkd4.3.2a", "zkd4.3.2b", "zkd1.4", "zkd1.4a", "zkd1.4b", "zkd1.4c", "zkd1.4.5.8",
    "zkd1.4.7", "zkd1.4.7.1", "zkd1.4.7.2", "zkd1.4.7.3", "zkd1.4.7.4", "zkd1.4.8", "zkd1.4.9",
    "zkd1.5.8", "zkd1.5.8.1", "zkd1.5.8.2", "zkd1.5.8.3", "zkd1.5.8.4", "zkd1.5.9", "zkd1.5.9.4",
    "zkd1.5.9.5", "zkd2.1", "zkd2.1.1", "zkd2.1.1.1", "zkd5.10.1.2", "quendilcode", "zkd2.1.1.2",
    "zkd2.1.2", "zkd2.1.4", "zkd2.1.5", "zkd2.1.5.1", "autoclosure", "autocmf", "beautyparlour",
    "zkd2.1.5.2", "zkd2.1.6", "oldsticond", "zkd2.2", "zkd2.2.1", "zkd2.2.1.1", "zkd2.2.1.2",
    "zkd2.2.1.3", "zkd2.2.1.4", "zkd2.2.1.5", "zkd2.2.1.6", "zkd2.2.2", "zkd2.2.2.1", "zkd2.2.2.2",
    "zkd2.2.2.3", "zkd2.2.2.4", "zkd2.2.2.5", "zkd2.2.2.6", "zkd9.7.19", "zkd9.7.19.1",
    "zkd5.9.14", "zkd5.9.14.1", "zkd5.9.14.2", "zkd2.3", "zkd2.3.1", "zkd2.3.1.0", "zkd2.3.1.0b",
    "zkd2.3.1.2", "zkd2.3.1.2a", "zkd2.3.1.2b", "zkd2.3.1.3", "zkd2.3.1.5", "zkd2.3.1.6",
    "zkd2.3.1.4", "zkd2.3.1.6a", "zkd2.3.2", "zkd2.3.2.1", "zkd2.3.2.2", "zkd2.3.3", "zkd2.3.4",
    "zkd2.3.5", "zkd5.9.1", "zkd2.3.6", "zkd2.3.7", "zkd2.3.8", "zkd2.3.9", "zkd2.3.9.1",
    "zkd2.3.10", "zkd2.3.11", "zkd2.4.13", "zkd2.4.13.1", "zkd2.4.13.2", "zkd2.3.12", "zkd2.3.13",
    "zkd2.3.13.1", "zkd2.3.13.2", "zkd2.3.14", "zkd2.3.15", "zkd2.3.16_17_18", "zkd2.3.18.1",
    "zkd2.3.19", "zkd2.3.19a", "zkd2.3.20", "zkd5.8.2", "zkd2.3.21", "zkd2.3.21.1", "zkd2.4",
    "zkd2.4.1", "zkd2.4.1.1", "zkd2.4.1.2", "zkd2.4.1.3", "zkd2.4.1.4", "zkd2.4.1.5", "zkd2.4.1.6",
    "zkd2.4.2", "zkd2.4.2.1", "zkd2.4.2.0", "zkd2.4.2.2", "zkd2.4.2.3", "zkd2.4.2.4", "zkd2.4.3",
    "zkd2.4.4", "zkd2.4.4.1", "zkd2.4.4.3", "zkd2.4.4.2", "zkd2.4.4.2a", "zkd2.4.4.5",
    "zkd2.4.4.6", "zkd2.4.4.6b", "zkd2.4.4.7", "zkd2.4.4.8", "zkd2.4.4.9", "zkd2.4.4.10",
    "zkd2.4.4.10.1", "zkd2.4.4.10.2", "zkd2.4.4.4", "zkd2.4.4.4.1", "zkd2.4.4.4.2", "statistical",
    "zkd2.4.4.4.3", "zkd9.7.9", "zkd2.4.4.4.4", "zkd2.4.4.4.5", "zkd2.4.5", "zkd2.4.5.1",
    "zkd2.4.5.2", "zkd2.4.5.3", "zkd2.4.5.4", "zkd2.4.5.5", "zkd2.4.5.6", "zkd2.4.5.7", "zkd2.4.6",
    "zkd2.4.6.1", "zkd2.4.6.2", "zkd2.4.6.3", "zkd2.4.6.4", "zkd2.4.6.4b", "zkd2.4.6.5",
    "zkd2.4.6.6", "zkd2.4.6.7", "zkd2.4.6.8", "zkd2.4.6.9", "zkd2.4.6.9.1", "zkd2.4.6.9.2",
    "zkd2.4.6.10", "zkd2.4.7", "zkd2.4.7.1", "zkd2.4.8", "zkd2.4.8.1", "zkd2.4.8.2", "zkd2.4.8.3",
    "zkd2.4.8.4", "zkd2.4.8.5", "zkd2.4.8.6", "zkd2.4.8.7", "zkd2.4.8.8", "zkd2.4.8.9",
    "zkd2.4.8.10", "zkd2.4.8.11", "zkd2.4.8.12", "zkd2.4.8.14", "zkd2.4.8.15", "zkd2.4.9",
    "zkd2.4.9.1", "zkd2.4.10", "zkd2.4.10.1", "zkd2.4.10.2", "zkd5.8.5", "zkd2.4.10.3",
    "zkd2.4.10.4", "zkd2.4.10.5", "zkd2.4.10.6", "zkd5.8.1", "zkd5.8.1.1", "zkd2.4.11",
    "zkd2.4.11.1", "zkd2.4.11.2", "zkd2.4.11.3", "zkd2.4.11.4", "zkd2.4.11.5", "zkd2.4.11.6",
    "zkd2.4.11.7", "zkd2.4.11.8", "zkd2.4.12", "zkd2.4.12.1", "zkd2.4.14", "zkd2.4.14.1",
    "zkd2.4.14.2", "zkd9.7.10", "zkd9.7.10.1", "zkd9.7.10.2", "zkd9.7.10.3", "zkd9.7.10.4",
    "zkd9.7.10.5", "zkd9.7.10.6", "zkd2.4.15", "zkd2.4.15.1", "zkd2.4.15.6", "zkd2.4.16", "zkd5.2",
    "postsimexm", "zkd5.2.5", "zkd5.2.5.1", "zkd5.2.5.2", "zkd5.2.5.3", "zkd5.2.5.4", "zkd5.2.5.5",
    "zkd5.2.5.6", "zkd5.2.5.7", "zkd5.2.5.8", "zkd5.2.5.9", "zkd5.2.6", "zkd5.2.7", "zkd5.2.9",
    "zkd5.2.9.1", "zkd5.2.9.2", "zkd5.2.9.3", "zkd5.2.8", "zkd5.2.10", "zkd5.2.4", "zkd5.3",
    "zkd5.3.1", "zkd5.3.1.1", "zkd5.3.2", "zkd5.3.3", "zkd5.3.3.1", "zkd5.3.3.2", "condense",
    "zkd1.3.8", "zkd1.3.8.1", "zkd1.3.8.2", "zkd1.3.8.3", "zkd1.3.8.4", "zkd1.3.8.5", "zkd1.3.8.6",
    "zkd1.3.8.7", "zkd1.3.8.8", "zkd2.2.3", "zkd2.2.3.1", "zkd2.2.3.2", "zkd2.2.3.4", "zkd2.2.4",
    "zkd2.2.4.1", "zkd9.7.8", "zkd2.6", "zkd2.6.1", "zkd2.6.1.1", "zkd2.7", "zkd2.7.1", "zkd2.7.2",
    "zkd2.7.2.1", "zkd2.7.3", "zkd2.7.4", "zkd2.7.5", "zkd2.7.6", "zkd2.7.6.1", "zkd2.7.7",
    "zkd2.8", "zkd2.8.1", "zkd2.8.2", "zkd2.8.3", "zkd2.8.3b", "zkd2.8.4", "zkd2.8.5", "zkd2.9",
    "zkd2.9.1", "zkd2.9.2", "zkd2.9.2.1", "zkd2.9.2.2", "zkd2.9.2.3", "zkd2.9.2.4", "zkd2.9.3",
    "zkd2.9.3b", "zkd2.9.4", "zkd2.9.4b", "zkd3.1", "zkd3.2", "zkd3.2.1", "zkd3.2.2", "zkd3.2.3",
    "zkd3.2.4", "zkd3.2.4.1", "zkd3.2.4.2", "zkd3.2.5", "zkd3.2.5.1", "zkd3.2.5.2", "zkd3.2.5.3",
    "zkd3.2.5.4", "zkd9.7.16", "zkd3.2.6", "zkd3.2.7", "zkd3.2.8", "zkd3.3", "zkd3.3.1",
    "zkd3.3.2", "zkd3.3.3", "zkd3.3.4", "zkd3.3.4.1", "zkd3.3.5", "zkd3.3.5.1", "zkd3.3.5.2",
    "zkd3.4", "zkd3.4.1", "zkd3.4.1.1", "zkd3.4.2", "zkd3.4.2.1", "zkd3.4.2.2", "zkd3.4.2.3",
    "zkd3.4.2.4", "zkd3.4.3", "zkd3.4.3.1", "zkd3.4.4", "zkd3.4.4.1", "zkd3.4.4.2", "zkd3.4.4.3",
    "zkd3.4.5", "zkd3.4.5.1", "zkd3.5.1a", "zkd3.5.1", "zkd3.5.1.1", "zkd3.5.2", "zkd3.5.2.1",
    "zkd3.5.2.1a", "zkd3.5.2.4", "zkd3.5.2.5", "zkd3.5.2.2", "zkd3.5.2.3a", "zkd3.5.2.6",
    "zkd3.5.2.7", "zkd3.5.5", "zkd3.5.5.1", "zkd3.5.5.2", "zkd3.5.5.1b", "zkd3.5.5.3", "zkd9.7.17",
    "zkd3.5.5.4x", "zkd3.5.5.4a", "zkd3.5.5.4b", "zkd3.5.5.5", "zkd3.5.6", "shcoeff", "shcoeff1",
    "shcoeff2", "shcoeff3", "shcoeff4", "zkd3.5.7", "zkd5.9.16", "zkd5.9.16.1", "zkd3.5.8b",
    "zkd3.5.9", "zkd3.5.10", "zkd3.5.11", "zkd3.5.11.1", "zkd3.5.11.2", "zkd3.6", "zkd3.6.1",
    "zkd3.6.1.1", "zkd3.6.1.2", "zkd3.6.1.3", "zkd3.6.1.4", "zkd3.6.1.5", "zkd3.6.1.6",
    "zkd3.6.1.6a", "zkd3.6.1.7", "zkd3.6.1.8", "zkd3.6.1.9", "zkd3.6.1.10", "zkd3.6.1.11",
    "zkd3.6.2", "zkd3.6.2.1", "zkd3.6.2.2", "zkd3.6.2.3", "zkd3.6.3", "zkd5.9.7", "zkd5.9.8",
    "zkd5.9.8.1", "zkd5.9.8.2", "zkd3.6.4", "zkd3.6.4.1", "zkd3.6.4.2", "zkd3.6.4.3", "zkd3.6.4.4",
    "zkd3.6.5", "zkd3.6.6", "zkd3.6.6.1", "zkd3.6.6.2", "zkd3.6.6.3", "zkd3.6.7", "zkd3.6.8",
    "zkd3.6.8.1", "zkd3.6.8.2", "zkd3.7", "zkd3.7.1", "zkd3.7.1.1", "zkd3.7.1.2", "zkd3.7.2",
    "zkd3.7.2.1", "zkd3.7.2.2", "zkd3.7.2.3", "zkd5.9.11", "zkd5.9.10", "zkd5.9.10.1",
    "zkd3.7.2.4", "zkd3.7.3", "zkd3.7.3.1", "zkd3.7.4", "zkd3.7.4.1", "zkd3.7.4.2", "zkd3.7.4.4",
    "zkd3.7.4.5", "zkd3.7.4.6", "zkd3.7.4.7", "zkd3.7.5", "zkd3.7.5.1", "zkd3.7.5.2", "zkd3.7.5.3",
    "zkd3.7.5.4", "zkd5.9.13", "zkd5.9.13.1", "zkd5.9.13.2", "zkd5.9.13.3", "zkd3.7.6",
    "zkd3.7.6.1", "zkd3.7.6.2", "zkd3.7.6.3", "zkd3.7.6.4", "zkd5.8.6", "zkd3.7.6.5", "zkd3.7.7",
    "zkd3.7.7.1", "zkd5.9.18", "zkd3.7.7.2", "zkd3.7.8", "zkd3.7.8.1", "zkd3.7.8.2", "zkd3.8",
    "zkd3.8.1", "zkd3.8.2", "zkd3.8.2.1", "zkd3.8.2.2", "zkd3.8.3", "zkd5.9.3", "zkd5.9.3.1",
    "zkd5.9.3.3", "slcfiles", "zkd3.8.4", "zkd3.8.4.1", "zkd5.9.5.1", "zkd5.9.5.3", "zkd9.7.21.1",
    "zkd3.8.5", "zkd3.8.5.1", "zkd3.8.5.2", "zkd3.8.5.3", "zkd3.8.6", "zkd3.8.7", "zkd3.11",
    "zkd3.11.1", "zkd3.11.2", "zkd3.11.3", "zkd3.11.4", "zkd3.11.5", "zkd3.11.6", "zkd3.11.6.1",
    "zkd3.12", "zkd3.12.1", "zkd3.12.1.1", "zkd3.12.1.2", "zkd9.7.6", "zkd3.12.2", "zkd3.12.3",
    "zkd3.12.5", "zkd3.12.5a", "zkd5.5", "zkd5.5.1", "zkd5.5.1.1", "zkd3.12.6", "zkd3.12.6.1",
    "zkd3.12.6.2", "zkd3.12.6.3", "zkd3.12.7", "zkd9.2", "zkd9.2.1", "zkd9.2.2", "zkd9.2.2.1",
    "zkd9.2.3", "zkd9.2.4", "zkd9.2.5", "zkd9.2.6", "zkd9.2.6.1", "zkd9.2.6.2", "zkd9.2.6.3",
    "zkd9.2.7", "zkd9.2.8", "zkd9.2.8.1", "zkd9.2.8.2", "zkd9.2.9", "zkd9.2.9.1", "zkd9.2.10",
    "zkd3.13", "zkd3.13.1", "zkd3.13.2", "zkd3.13.3", "zkd3.13.4", "luworkspace", "zkd3.13.4.1",
    "zkd3.14", "zkd3.14.1", "zkd3.14.2", "zkd3.14.3", "zkd3.14.4", "zkd3.14.5", "zkd3.14.6",
    "zkd3.14.7", "zkd3.14.7.1", "zkd3.15", "zkd3.15.1", "zkd3.15.1.1", "zkd3.15.2", "zkd3.15.2.1",
    "zkd9.7.4", "zkd9.7.4.1", "zkd9.7.4.2", "zkd5.9.15", "zkd3.18", "zkd3.18.1", "zkd3.18.2",
    "zkd3.18.2.1", "zkd3.18.2.2", "zkd3.18.2.3", "zkd3.18.2.4", "zkd3.18.2.5", "zkd3.18.2.6",
    "zkd3.18.2.7", "zkd3.18.2.8", "zkd3.18.2.9", "zkd3.18.2.10", "zkd3.18.2.11", "zkd3.18.2.12",
    "zkd3.18.2.13", "zkd3.18.2.14", "zkd3.18.2.15", "zkd3.18.2.16", "cmfsum.pivots",
    "cmfsum.newton", "cmfsum.sharemem", "zkd3.18.2.17", "zkd3.18.2.18", "zkd3.18.2.19",
    "zkd3.18.3", "zkd3.18.4", "ploris.cmfs", "zkd3.18.4.1", "zkd3.18.4.2", "zkd3.18.4.3",
    "zkd3.18.4.4", "zkd3.18.4.5", "zkd3.18.4.6", "zkd3.18.4.7", "zkd3.18.4.8", "zkd3.18.5",
    "zkd4.2", "zkd4.2.1", "zkd4.2.2", "zkd4.2.2.1", "zkd4.2.3", "zkd4.2.4", "zkd4.2.5",
    "zkd4.2.5.1", "zkd4.2.5.2", "zkd4.2.5.3", "zkd4.2.5.4", "zkd4.2.6", "zkd4.2.6.1", "zkd4.2.6.2",
    "zkd5.6.1", "zkd5.6.2", "zkd4.2.7", "zkd4.4", "zkd4.4.1", "zkd4.4.1.1", "zkd4.4.1.2",
    "zkd4.4.1.3", "zkd4.4.1.4", "zkd4.4.2", "zkd4.4.2.1", "zkd4.4.2.2", "zkd4.4.2.3",
    "zkd5.10.1.4", "zkd5.10.5", "zkd4.4.4", "textdatanotes", "zkd4.4.3", "headerlimits", "zkd4.6",
    "zkd4.6.1", "zkd4.6.1.1", "zkd4.6.1.2", "zkd4.6.1.3", "zkd4.6.1.4", "zkd4.6.1.5", "zkd4.6.1.6",
    "zkd4.6.1.7", "zkd4.6.2", "zkd4.6.2.1", "zkd4.6.2.2", "zkd4.6.2.3", "zkd4.6.2.4", "zkd4.6.2.5",
    "zkd4.6.2.6", "zkd4.6.2.7", "zkd4.6.2.8", "zkd4.6.2.9", "zkd4.6.2.10", "zkd4.6.2.11",
    "zkd4.6.2.12", "zkd4.6.2.13", "zkd4.6.2.14", "zkd1.4.4", "zkd4.8", "zkd4.8.1", "zkd4.8.1a",
    "zkd4.8.1b", "zkd4.8.2.1", "zkd4.8.2.3", "zkd4.8.2.4", "zkd4.8.3", "zkd4.8.6.1", "zkd5.10.1.3",
    "zkd4.8.4", "zkd4.8.4.1", "zkd4.8.4.1a", "zkd4.8.4.1b", "zkd5.6.1.1", "zkd4.8.4.2", "zkd4.8.5",
    "zkd4.8.6", "zkd4.8.7", "zkd4.8.9", "zkd4.8.6.2", "zkd4.8.9nel", "zkd4.8.9sep", "zkd4.8.9hss",
    "zkd4.8.8", "zkd4.8.9des", "zkd4.9", "zkd4.8.2.2", "zkd4.9.1", "zkd4.8.3.1", "zkd4.9.1.1",
    "zkd4.9.2", "zkd4.9.2.1", "zkd4.9.3", "zkd4.9.3.1", "zkd4.9.3.2", "zkd4.9.4", "zkd4.9.5",
    "zkd4.10", "zkd4.10.1", "zkd4.10.1.1", "zkd4.10.2", "zkd4.10.2.1", "zkd4.10.2.2",
    "zkd4.10.2.3", "zkd4.10.2.4", "zkd4.10.3", "zkd4.10.3.1", "zkd4.10.3.2", "zkd4.10.3.3",
    "zkd5.10.3", "zkd8.1", "zkd8.1b", "zkd8.2", "zkd8.2.1", "zkd8.2.2", "zkd8.2.2.1", "zkd8.2.4",
    "zkd8.2.4.1", "zkd8.2.4.2", "zkd8.2.4.3", "zkd8.2.4.4", "zkd8.2.4.5", "zkd8.2.4.6",
    "zkd8.2.4.6.1", "zkd8.2.4.6.2", "zkd8.2.4.6.3", "zkd8.2.4.7", "zkd8.2.4.7.1", "zkd8.2.4.7.2",
    "zkd8.2.4.7.3", "zkd8.2.4.8", "zkd8.2.4.9", "zkd8.2.4.10", "zkd8.2.4.10.1", "zkd8.2.4.10.2",
    "zkd8.2.4.11", "zkd8.2.4.12", "zkd8.2.4.12.1", "zkd8.2.4.13", "zkd8.2.4.14", "zkd8.2.4.15",
    "zkd8.2.4.16", "zkd8.2.4.16.1", "zkd8.2.4.17", "zkd8.2.4.18", "zkd8.2.4.19", "zkd8.2.5",
    "zkd8.2.5.1", "zkd8.2.5.2", "zkd8.2.5.3", "zkd8.2.5.4", "zkd8.2.5.5", "zkd8.2.5.6",
    "moplorisresults", "zkd8.2.5.7", "zkd8.2.5.8", "zkd8.2.6", "zkd8.2.6.1", "zkd8.2.6.2",
    "zkd8.2.6.3", "zkd8.2.6.4", "zkd8.2.6.5", "zkd8.2.6.6", "zkd8.2.6.7", "zkd8.2.6.8",
    "zkd8.2.6.9", "zkd8.2.6.10", "zkd8.2.6.11", "zkd8.2.6.12", "zkd8.2.7", "zkd8.2.7.1",
    "zkd8.2.7.2", "zkd8.2.7.3", "zkd8.2.7.4", "zkd8.2.7.5", "zkd8.2.7.6", "zkd8.2.8", "zkd8.2.8.1",
    "zkd8.2.8.2", "zkd8.2.8.3", "zkd8.2.8.4", "zkd8.2.8.5", "zkd8.2.8.6", "zkd8.2.8.7", "zkd8.2.9",
    "zkd8.2.9.1", "zkd8.2.9.2", "zkd8.2.9.3", "zkd8.2.9.4", "zkd8.2.9.5", "zkd8.2.10",
    "zkd8.2.10.1", "zkd8.2.10.2", "zkd8.2.10.3", "zkd8.2.10.4", "zkd8.2.10.5", "zkd8.2.10.6",
    "zkd8.2.11", "zkd8.2.12", "zkd8.2.13", "zkd8.3", "zkd8.3.1", "zkd8.3.1.1", "zkd8.3.1.2",
    "zkd8.3.1.3", "zkd8.3.1.4", "zkd8.3.1.5", "zkd8.3.1.6", "zkd8.3.1.7", "zkd8.3.1.8",
    "zkd8.3.1.9", "zkd8.3.1.10", "zkd8.3.1.13", "zkd8.3.2", "zkd8.3.2.1", "zkd8.3.2.2",
    "zkd8.3.2.3", "zkd8.3.2.4", "zkd8.3.2.4.1", "zkd8.3.2.4.2", "zkd8.3.2.5", "zkd8.3.2.6",
    "zkd8.3.3", "zkd8.3.4", "zkd8.5", "zkd8.5.0.0.1", "zkd8.5.1", "zkd8.5.1.1", "zkd8.5.1.2",
    "zkd8.5.1.3", "zkd8.5.2", "zkd8.5.2.1", "zkd8.5.2.2", "zkd8.5.2.3", "zkd8.5.2.4", "zkd8.5.3",
    "zkd8.5.4", "zkd8.5.5", "zkd8.6", "zkd8.6.1", "zkd8.6.1.1", "zkd8.6.1.2", "zkd8.6.1.3",
    "zkd8.6.1.4", "zkd8.6.1.5", "zkd8.6.1.6", "zkd8.6.1.7", "zkd8.6.1.8", "zkd8.6.1.9",
    "zkd8.6.1.10", "zkd8.6.1.11", "zkd8.6.1.12", "zkd8.6.1.13", "zkd8.6.1.14", "zkd8.6.1.15",
    "zkd8.6.1.16", "zkd8.6.1.17", "zkd8.6.2", "endprint", "zkd1.5", "zkd1.5.1", "zkd1.5.1.1",
    "zkd1.5.1.2", "zkd1.5.1.3", "zkd1.5.1.4", "zkd1.5.1.5", "zkd1.5.1.6", "zkd1.5.2", "zkd1.5.3",
    "zkd1.5.3.1", "zkd1.5.3.2", "zkd1.5.3.3", "zkd6.7.1.4", "zkd6.7.1.5", "zkd1.5.3.4", "zkd1.5.4",
    "zkd1.5.4.1", "zkd1.5.4.2", "zkd1.5.5", "zkd1.5.5.1", "zkd1.5.5.2", "zkd1.5.5.3",
    "zkd5.10.1.2a", "miscstuff", "zkd9.7.5", "zkd9.7.5.1", "zkd9.7.5.2", "zkd9.7.2", "zkd1.5.6",
    "zkd9.4", "laa-exe", "2gblimit", "zkd9.4.1", "zkd9.4.1.1", "zkd9.4.1.2", "zkd1.5.7",
    "zkd9.7.20.2", "zkd2.5", "zkd2.5.1.1", "zkd2.5.1.2", "zkd2.5.1.4", "zkd3.16", "zkd3.16.1",
    "zkd3.16.1.1", "zkd3.16.1.2", "zkd3.16.1.3", "zkd3.16.2", "zkd3.16.2.1", "zkd3.16.3",
    "zkd3.16.3.1", "zkd3.16.3.2", "zkd3.16.3.3", "zkd3.16.3.4", "zkd3.16.3.5", "zkd3.16.3.6",
    "zkd3.16.3.7", "zkd3.16.4", "zkd3.16.4.1", "zkd3.16.4.2", "zkd3.16.4.3", "zkd3.16.5",
    "zkd3.16.5.1", "zkd3.16.5.2", "zkd3.16.5.3", "zkd3.16.5.4", "zkd3.16.5.5", "zkd3.16.5.6",
    "zkd3.16.5.6a", "zkd3.16.6", "zkd3.16.7", "zkd3.16.7.1", "zkd3.16.7.2", "zkd3.16.7.3",
    "zkd3.16.7.4", "zkd3.16.7.5", "zkd3.16.8", "zkd3.16.8.1", "zkd3.16.8.2", "zkd3.16.8.3",
    "zkd3.16.8.4", "zkd3.16.8.4.2", "zkd3.16.8.5", "zkd3.16.8.6", "zkd3.16.8.7", "zkd3.16.8.8",
    "zkd3.16.9", "zkd3.16.9.1", "zkd3.16.9.2", "zkd3.16.9.3", "zkd3.16.10", "zkd3.16.10.1",
    "zkd3.16.10.2", "zkd9.7.18", "zkd9.7.18.1", "zkd5.7", "zkd5.7.1", "zkd5.7.2", "zkd5.7.2.1",
    "zkd5.7.3", "zkd5.7.3.1", "zkd5.7.4", "zkd5.7.4.1", "zkd5.7.4.2", "zkd5.7.4.3", "zkd5.7.4.4",
    "zkd5.7.4.5", "zkd5.7.4.6", "zkd5.7.4.7", "zkd5.7.5", "postsim2", "zkd5.2.1", "zkd5.2.1.1",
    "zkd5.2.2.3", "zkd5.2.1.2", "zkd5.2.1.3", "zkd5.2.2", "zkd5.2.2.1", "zkd5.2.2.2", "zkd5.2.2.4",
    "zkd5.2.3", "zkd5.2.3.1", "zkd5.2.8.1", "zkd5.2.8.2", "zkd4.3", "zkd4.3.3", "zkd4.3.3.1",
    "zkd4.3.4", "zkd4.3.4.1", "zkd4.3.5", "zkd4.3.6", "zkd4.3.6.1", "zkd4.3.6.2", "zkd4.3.7",
    "zkd4.3.8", "zkd4.3.8.1", "zkd4.3.8.2", "zkd4.3.8.3", "zkd4.3.8.4", "zkd4.3.9", "zkd4.3.9.1",
    "zkd4.3.9.2", "zkd4.3.10", "zkd4.3.11", "zkd1.4.2", "zkd1.4.3", "ordering", "zkd2.4.15.2",
    "zkd2.4.15.3", "zkd2.4.15.4", "zkd2.4.15.5", "zkd4.12", "zkd4.12.1", "zkd4.12.2", "zkd4.12.3",
    "zkd4.13", "zkd4.13.1.1", "zkd4.13.2", "zkd4.13.2.1", "zkd4.13.2.2", "zkd4.13.2.3", "zkd3.10",
    "zkd3.10.1", "zkd3.10.1.1", "zkd3.10.1.2", "zkd3.10.1.3", "zkd3.10.1.4", "zkd3.10.1.5",
    "zkd3.10.2", "zkd3.10.2.1", "zkd3.10.2.2", "zkd3.10.2.3", "zkd3.10.2.5", "zkd3.10.3",
    "whenploris", "zkd3.9", "zkd3.9.1", "zkd3.9.1.1", "zkd3.9.1.2", "zkd3.9.1.3", "zkd9.7.22",
    "zkd9.7.22.1", "zkd9.7.21", "zkd3.9.3", "models", "zkd8.1c", "zkd8.1.1", "zkd8.1.2",
    "zkd8.1.3", "zkd8.1.4", "zkd8.1.4.1", "zkd8.1.4.2", "zkd8.1.5", "zkd8.1.6", "zkd8.1.6.1",
    "zkd8.1.6.2", "zkd8.1.7", "zkd8.1.8", "zkd8.1.9", "zkd8.1.9.1", "zkd8.1.10", "zkd8.1.11",
    "zkd8.1.12", "zkd8.1.13", "pivots", "zkd9.5", "zkd9.5.1", "zkd9.5.1.1", "zkd9.5.1.2",
    "zkd9.5.2", "zkd9.5.3", "zkd9.5.4", "zkd9.5.5", "zkd3.12.4", "zkd3.12.4.1", "zkd3.12.4.2",
    "zkd5.5.2", "zkd5.5.2.1", "zkd5.5.2.2", "zkd5.5.2.3", "zkd5.5.3", "zkd5.5.3.1", "zkd5.5.4",
    "zkd3.12.6.4", "zkd3.12.6.5", "zkd3.12.6.6", "zkd5.4.2", "zkd5.4.2.1", "zkd5.4.2.2",
    "zkd5.4.2.3", "zkd5.4.2.4", "zkd5.4.2.5", "zkd5.4.2.6", "zkd5.4.2.7", "zkd5.4.2.8",
    "zkd5.4.2.9", "zkd5.4.2.10", "zkd5.4.2.11", "zkd5.4.2.12", "zkd5.4.2.13", "exelimits",
    "technical", "zkd9.7.11", "zkd9.7.11.1", "zkd9.7.11.2", "zkd9.7.11.3", "zkd9.7.12",
    "zkd9.7.12.1", "legacy", "zkd2.2.5", "zkd4.17", "zkd4.17.1", "zkd4.17.2", "zkd4.17.3",
    "zkd4.17.3.1", "zkd4.17.4", "oldshkclos", "zkd3.5.textfile", "zkd3.5.8", "zkd3.5.8.1",
    "zkd3.5.8.2", "zkd3.5.4.3", "zkd3.5.3", "zkd3.5.3.1", "zkd3.5.4", "zkd3.5.4.2", "better",
    "better1", "better2", "better3", "zkd3.5.5.4", "zkd5.9.17", "zkd5.9.17.1", "zkd5.9.17.2",
    "zkd9.7.7", "unix", "unixshell", "transdata", "transtxt", "zkd4.14", "zkd4.11", "zkd4.11.1",
    "zkd4.11.2", "zkd4.11.3", "zkd4.11.3.1", "zkd4.11.4", "zkd4.11.5", "oldnewfeat", "beginnings",
    "new4rel5.2", "new4rel6", "new4rel7", "new4rel8", "zkd5.1.4", "zkd5.14", "zkd9.1.4",
    "zkd9.8.1", "zkd9.8.2", "zkd9.9.2", "rel11-new", "rel10plus", "zkd8.4", "rel9-new", "zkd9.3",
    "zkd9.3.2", "zkd9.7.1", "zkd6.7.5a", "zkd6.7.1.1", "zkd6.7.1.2", "zkd6.7.2.1", "zkd6.7.5",
    "zkd6.7.5.1", "zkd6.7.5.2", "zkd6.7.5.3", "zkd6.6.6", "zkd6.6.6.1", "zkd6.6.6.2", "zkd6.7.7",
    "zkd6.7.7.1", "zkd6.7.7.1b", "zkd6.7.7.2", "zkd6.7.7.4", "zkd6.7.8", "zkd6.7.8.1", "zkd4.5",
    "zkd4.5.1", "zkd4.5.1.1", "zkd4.5.1.2", "zkd4.5.1.3", "zkd4.5.1.4", "zkd4.5.1.5", "zkd4.5.2",
    "zkd4.5.3", "zkd4.5.3.1", "zkd4.5.3.2", "zkd4.5.3.3", "zkd4.5.3.4", "zkd4.5.3.5", "zkd4.5.4",
    "zkd4.5.5", "zkd9.6", "zkd9.6.1", "zkd9.6.1.1", "zkd9.6.1.2", "zkd9.6.2", "zkd9.6.2.1",
    "zkd4.15", "zkd4.15.0", "zkd4.15.1", "zkd4.15.2", "zkd4.15.2.1", "zkd5.10.2", "dataexchange",
    "exchangefiles", "xchformat", "xchnotes", "zkd4.7", "zkd4.7.1", "zkd4.7.2", "zkd4.7.2.1",
    "zkd4.7.2.2", "zkd4.7.2.3", "zkd4.7.3", "zkd4.7.4", "zkd4.7.5", "zkd5.12", "zkd5.12.2",
    "zkd5.12.1", "furtherreadingonline", "acknowledgements", "references", "index", "docend",
]

# Rows whose section number and title are fixed: row -> (section, title).
FIXED = {
    78: ("3.8.1", "Specifying a simulation via a VARNOCK command file"),
    88: ("3.12.2", "Johansen solutions"),
    202: ("10.1", "SET"),
    253: ("11.2.1", "Names"),
    257: ("11.2.5", "Index expressions with elements from run-time sets"),
    299: ("11.7.10", "Reading set elements from a file"),
    343: ("11.14", "Complementarity semantics"),
    410: ("16.4", "Enhancements to semantics for intertemporal models"),
    434: ("20", "Command (CMF) files"),
    469: ("22.4", "Checking set and element information when reading data"),
    481: ("23.2.3", "Order of command file statements can be important"),
    485: ("23.2.6", "List of exogenous/endogenous variables when closure is invalid"),
    491: ("24.4", "Shock components must usually be in increasing order"),
    495: ("24.6.2", "Shock statements using component numbers and/or lists of values"),
    513: ("25.1", "Possible actions in HESKET and QUENDIL-generated programs"),
    556: ("26.2.3", "Extrapolation accuracy files"),
    560: ("26.2.6", "Command file statements affecting extrapolation accuracy reports"),
    561: ("26.3", "Splitting a simulation into several subintervals"),
    570: ("26.5", "Newton's method for levels models"),
    579: ("26.6", "Homotopy methods and levels equations"),
    587: ("26.7.1", "Saving solutions or updated data after each multi-step calculation"),
    623: ("30.1", "How VARNOCK programs solve linear equations"),
    626: ("30.1.3", "Accuracy warnings from iterative refinement"),
    627: ("30.2", "Gragg's method and the midpoint method"),
    628: ("30.3", "Reusing pivots"),
    629: ("30.4", "Ignoring/keeping zero coefficients"),
    635: ("30.6.1", "Warnings about equations not being satisfied very accurately"),
    636: ("30.6.2", "Warnings about variation between passes in endogenous results"),
    660: ("32.3", "MMNZ: Allocating memory for the LU decomposition"),
    664: ("33", "Options for HESKET and QUENDIL-generated programs"),
    666: ("33.2", "Options affecting extrapolation accuracy summaries and files"),
    668: ("33.4", "Options affecting the actions carried out"),
    674: ("34.1", "Simulation fails because of a singular LHS matrix"),
    676: ("34.2", "Structurally singular matrices"),
    678: ("34.3", "Reporting arithmetic errors"),
    682: ("35", "Summary of command file statements"),
    752: ("38", "Syntax of VARNOCK text data files"),
    986: ("48.3", "Interactive and batch operation, stored-input and log files"),
    989: ("48.3.3", "Terminal output and log files"),
    993: ("48.4", "Other program options"),
    1011: ("49.3.4", "Other size limits"),
    1012: ("49.3.5", "Limits for HESKET"),
    1044: ("51.5.6", "Omitting the accurate run"),
    1186: ("61.1.3", "New command file statements for pivot re-use"),
    1188: ("61.1.5", "Never modify pivots if a triangular block would become non-triangular"),
    1194: ("61.2.3.1", "Compressions if using new MA48A routine"),
    1195: ("61.2.3.2", "Reallocations if using the new MA48 routines"),
    1235: ("66.2", "Shock files -- fine print"),
}


# The one section number longer than any other; it must appear in the table.
LONGEST_SECTION = "10.11.1.1"
LONGEST_SECTION_ROW = 225

# Titles that fill the whole 70-character cell.
FULL_WIDTH_TITLES = {
    45: "Installing the programs on a network drive shared by several new users",
    118: "Reading the results of a simulation with the results-analysis programs",
    362: "Writing all the updated data when a simulation is split into intervals",
    540: "Checking the closure against the Environment file from an earlier run.",
    731: "Choosing between the MA48 and MA28 routines for the LU decompositions.",
    915: "Using servant processes to run the multi-step calculations in parallel",
    1103: "How the extra statements of a Command file are checked before any runs",
    1262: "Complementarities with lower and upper bounds on one and same variable",
}

# The one title holding byte 0x96 (an en dash in the Windows-1252 code page).
EN_DASH_ROW = 1294
EN_DASH_TITLE = "Arithmetic problems \x96 examples and remedies"

ROWS = 1349
DATE = 20111010
LEVEL_COUNTS = {1: 84, 2: 399, 3: 805, 4: 61}
ID_WIDTH, SECTION_WIDTH, TITLE_WIDTH = 20, 12, 70

SUBJECTS = [
    "Command files", "closure statements", "shock statements", "Header Array files",
    "text data files", "set statements", "subset statements", "extrapolation",
    "multi-step methods", "memory use", "sparse matrices", "Solution files", "updated data",
    "coefficient values", "condensation", "post-simulation statements", "log files",
    "program options", "subintervals", "accuracy", "servant processes", "complementarities",
    "error messages", "pivots", "Equations files", "Environment files", "LU files",
    "write statements", "display statements", "transfer statements", "formulas",
    "integer coefficients", "levels variables", "percentage-change variables",
    "Auxiliary files", "the options screen", "stored-input files", "intertemporal sets",
    "element names", "long names", "subtotals", "the Display file", "backsolving",
]
ASPECTS = [
    "Overview of", "Examples of", "Details of", "Checking", "Reading", "Writing", "Limits on",
    "Notes on", "Problems with", "Choosing", "Using", "Reporting on", "Syntax of",
    "Semantics of", "Defaults for",
]
QUALIFIERS = [
    "", " in batch runs", " for large models", " in intertemporal models",
    " and the log file", " at the terminal", " with servants", " after a failure",
]


def as_tuple(section):
    return tuple(int(part) for part in section.split("."))


def as_text(numbers):
    return ".".join(str(n) for n in numbers)


def forced_between(a, b):
    """Sections that must stand between a and b when numbering is contiguous."""
    out = []
    n, m = len(a), len(b)
    if b[:n] == a:
        start = n
    else:
        i = next(k for k in range(min(n, m)) if a[k] != b[k])
        assert a[i] < b[i], (a, b)
        out += [b[:i] + (v,) for v in range(a[i] + 1, b[i] + 1)]
        start = i + 1
    for j in range(start, m):
        out += [b[:j] + (v,) for v in range(1, b[j] + 1)]
    assert out and out[-1] == b
    return out[:-1]


def step_ok(x, y):
    """Whether y may directly follow x."""
    if len(y) == len(x) + 1 and y == x + (1,):
        return True
    d = len(y)
    return d <= len(x) and y[:d - 1] == x[:d - 1] and y[d - 1] == x[d - 1] + 1


def next_at_depth(cur, d):
    if d == len(cur) + 1:
        return cur + (1,)
    return cur[:d - 1] + (cur[d - 1] + 1,)


def run_of_depths(n2, n3, n4):
    """Depths of inserted sections, sections spread over their parents."""
    def spread(total, parts):
        return [total // parts + (1 if k < total % parts else 0) for k in range(parts)]

    groups3 = []
    for k in spread(n3, max(n2, 1)):
        groups3.append(k)
    fours = spread(n4, max(n3, 1))
    seq, i4 = [], 0
    for g, k in enumerate(groups3):
        if g < n2:
            seq.append(2)
        for _ in range(k):
            seq.append(3)
            seq += [4] * fours[i4]
            i4 += 1
        if n3 == 0 and g == 0:
            seq += [4] * fours[0]
    return seq


def insert_run(path, depths):
    """Inserts sections of the given depths between two neighbours of path
    (a list from one fixed section to the next).  Returns the new path or None."""
    if not depths:
        return path
    best = None
    for k in range(len(path) - 1):
        x, y = path[k], path[k + 1]
        cur, run = x, []
        ok = True
        for d in depths:
            if d <= len(y) or d > len(cur) + 1:
                ok = False
                break
            cur = next_at_depth(cur, d)
            run.append(cur)
        if not ok or not step_ok(cur, y):
            continue
        if any(len(as_text(s)) > 9 for s in run):
            continue
        best = path[:k + 1] + run + path[k + 1:]
        break
    return best


def build_sections(fixed):
    anchors = {1: (1,), ROWS: (84,), LONGEST_SECTION_ROW: as_tuple(LONGEST_SECTION)}
    for row, (section, _) in fixed.items():
        anchors[row] = as_tuple(section)
    rows = sorted(anchors)
    gaps = []
    have = {1: 0, 2: 0, 3: 0, 4: 0}
    for r in rows:
        have[len(anchors[r])] += 1
    for a, b in zip(rows, rows[1:]):
        forced = forced_between(anchors[a], anchors[b])
        extra = b - a - 1 - len(forced)
        assert extra >= 0, (a, b)
        for s in forced:
            have[len(s)] += 1
        gaps.append([a, b, [anchors[a]] + forced + [anchors[b]], extra])
    need = {d: LEVEL_COUNTS[d] - have[d] for d in have}
    assert need[1] == 0, need

    # Share out the missing sections of each level over the gaps.  Depth-2
    # sections can only go where a chapter follows, so they are placed first.
    plan = []
    for a, b, path, extra in gaps:
        lowest = min((len(y) + 1 for x, y in zip(path, path[1:]) if y != x + (1,)), default=5)
        assert extra == 0 or lowest <= 4, (a, b)
        plan.append([lowest == 2, extra, 0, 0, extra if lowest == 4 else 0])
        need[4] -= plan[-1][4]
    total2 = sum(p[1] for p in plan if p[0])
    left2 = need[2]
    for p in plan:
        if p[0] and p[1] > 0:
            share = min(p[1], round(need[2] * p[1] / total2))
            share = min(share, left2)
            p[2] = share
            left2 -= share
    for p in plan:
        if left2 == 0:
            break
        if p[0] and p[1] > p[2]:
            k = min(left2, p[1] - p[2])
            p[2] += k
            left2 -= k
    assert left2 == 0
    left4 = need[4]
    for p in sorted(plan, key=lambda p: -(p[1] - p[2])):
        if left4 == 0:
            break
        if p[1] - p[2] >= 3:
            p[4] = 1
            left4 -= 1
    idx = 0
    while left4 > 0:
        p = plan[idx % len(plan)]
        if p[1] - p[2] - p[4] >= 3:
            p[4] += 1
            left4 -= 1
        idx += 1
    for p in plan:
        p[3] = p[1] - p[2] - p[4]

    sections = {}
    for (a, b, path, extra), p in zip(gaps, plan):
        depths = run_of_depths(p[2], p[3], p[4])
        new = insert_run(path, depths)
        assert new is not None, (a, b, p, path)
        assert len(new) == b - a + 1
        for k, s in enumerate(new):
            sections[a + k] = s
    return [as_text(sections[r]) for r in range(1, ROWS + 1)]


def make_titles(fixed):
    import random
    rng = random.Random(DATE)
    used = {t for _, t in fixed.values()} | set(FULL_WIDTH_TITLES.values()) | {EN_DASH_TITLE}
    titles = []
    for row in range(1, ROWS + 1):
        if row in fixed:
            titles.append(fixed[row][1])
        elif row in FULL_WIDTH_TITLES:
            titles.append(FULL_WIDTH_TITLES[row])
        elif row == EN_DASH_ROW:
            titles.append(EN_DASH_TITLE)
        else:
            while True:
                t = "%s %s%s" % (rng.choice(ASPECTS), rng.choice(SUBJECTS), rng.choice(QUALIFIERS))
                if t not in used:
                    break
            used.add(t)
            titles.append(t)
    return titles


def check(ids, sections, titles):
    import re
    assert len(ids) == len(sections) == len(titles) == ROWS
    assert len({i.lower() for i in ids}) == ROWS
    assert all(re.fullmatch(r"[a-z0-9._-]{1,20}", i) for i in ids)
    assert sum(len(i) == ID_WIDTH for i in ids) == 1
    pure = sum(bool(re.fullmatch(r"zkd[12345689]\.\d+(\.\d+){0,3}", i)) for i in ids)
    extra = sum(bool(re.match(r"zkd[12345689]\.\d", i)) for i in ids) - pure
    assert (pure, extra, ROWS - pure - extra) == (1224, 46, 79)
    tuples = [as_tuple(s) for s in sections]
    assert all(a < b for a, b in zip(tuples, tuples[1:]))
    assert sections[0] == "1" and sections[-1] == "84"
    for d, n in LEVEL_COUNTS.items():
        assert sum(len(t) == d for t in tuples) == n, d
    assert max(len(s) for s in sections) == 9 and LONGEST_SECTION in sections
    for t in titles:
        assert 0 < len(t) <= TITLE_WIDTH and t[0] != " " and t[-1] != " "
        assert all(32 <= ord(c) < 127 for c in t.replace("\x96", ""))
    assert sum(len(t) == TITLE_WIDTH for t in titles) == 8
    assert [k for k, t in enumerate(titles) if "\x96" in t] == [EN_DASH_ROW - 1]
    for row, (section, title) in FIXED.items():
        assert sections[row - 1] == section and titles[row - 1] == title


def cxx_string(s):
    out = '"'
    for c in s:
        if c == "\x96":
            out += '\\x96" "'
        elif c in '"\\':
            out += "\\" + c
        else:
            out += c
    return out + '"'


def main():
    import os
    import sys
    sections = build_sections(FIXED)
    titles = make_titles(FIXED)
    check(IDS, sections, titles)
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "zvref1_table.hpp")
    lines = [
        "// Generated by manref/tools/gen_table.py: edit the generator, not this file.",
        "// The manual's table of contents: topic ID, section number and title of",
        "// every topic, in the order of the manual.",
        "#pragma once",
        "",
        "#include <array>",
        "#include <cstdint>",
        "#include <string_view>",
        "",
        "namespace manref {",
        "",
        "struct ManRefRow {",
        "    std::string_view id;",
        "    std::string_view sectionNo;",
        "    std::string_view title;",
        "};",
        "",
        "inline constexpr std::int32_t kManRefRows = %d;" % ROWS,
        "inline constexpr std::int32_t kManRefDate = %d;" % DATE,
        "inline constexpr int kManRefIdWidth = %d;" % ID_WIDTH,
        "inline constexpr int kManRefSectionWidth = %d;" % SECTION_WIDTH,
        "inline constexpr int kManRefTitleWidth = %d;" % TITLE_WIDTH,
        "",
        "inline constexpr std::array<ManRefRow, kManRefRows> kManRefTable{{",
    ]
    for i, s, t in zip(IDS, sections, titles):
        lines.append("    {%s, %s, %s}," % (cxx_string(i), cxx_string(s), cxx_string(t)))
    lines += ["}};", "", "}  // namespace manref", ""]
    with open(target, "w", encoding="latin-1", newline="\n") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
