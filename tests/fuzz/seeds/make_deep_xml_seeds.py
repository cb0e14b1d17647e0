#!/usr/bin/env python3
"""Writes the deep-nesting seeds of the XML fuzz targets: for each target one
file nested exactly as deep as the readers accept (256 levels; the readers
go down through all of it) and one nested a level deeper (refused before it
is parsed)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
LIMIT = 256


def write(target, name, data):
    with open(os.path.join(HERE, target, name), "wb") as f:
        f.write(data.encode())


def layers(depth):
    # Layers, Layer and Controls, then widgets and their Controls in turn.
    tags = ["Box" if i % 2 == 0 else "Controls" for i in range(depth - 3)]
    text = "<Layers><Layer name=\"A\"><Controls>"
    text += "".join("<Box name=\"w\">" if t == "Box" else "<Controls>" for t in tags)
    text += "".join("</%s>" % t for t in reversed(tags))
    return text + "</Controls></Layer></Layers>\n"


def model(depth):
    nodes = depth - 1
    text = "<model>" + "".join("<node name=\"n%d\">" % i for i in range(nodes))
    return text + "</node>" * nodes + "</model>\n"


def shapes(depth):
    # One selector byte (even: the mesh-shape reader), then the file.
    return " <Letter>" + "<mesh>" * (depth - 1) + "</mesh>" * (depth - 1) + "</Letter>\n"


def frames(depth):
    return "<Frames>" + "<frame>" * (depth - 1) + "</frame>" * (depth - 1) + "</Frames>\n"


for target, make in (("gui_layer_file", layers), ("model_reader", model),
                     ("shape_readers", shapes), ("sheet_description", frames)):
    write(target, "deep_at_limit.xml", make(LIMIT))
    write(target, "deep_refused.xml", make(LIMIT + 1))
