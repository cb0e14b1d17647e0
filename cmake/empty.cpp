// Keeps a layer with no sources yet a valid library.
[[maybe_unused]] static int hm_empty_layer_anchor = 0;
